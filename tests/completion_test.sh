#!/usr/bin/env bash
# Checks the bash completion of trelmix: sources the script and asks it to
# complete command lines, once on its own and once under bash-completion
# when that is installed.
# Usage: completion_test.sh path/to/trelmix.bash
set -u
script=${1:?usage: completion_test.sh path/to/trelmix.bash}

# Each case: the command line up to the cursor (which sits at its end), a
# tab, and the words expected in COMPREPLY, in any order (bash sorts them).
cases=$(cat <<'CASES'
trelmix 	--list --playlists --stats --info --changes --help -h --version --json --m3u --all --live --duplicates --missing --plist --safecells -name -genre -artist -album -tid -purchased -playlist -playlistid -library -format -csv -m3udir -pathfrom -pathto -where -sort -limit -now -by -since -keys
trelmix -	--list --playlists --stats --info --changes --help -h --version --json --m3u --all --live --duplicates --missing --plist --safecells -name -genre -artist -album -tid -purchased -playlist -playlistid -library -format -csv -m3udir -pathfrom -pathto -where -sort -limit -now -by -since -keys
trelmix --	--list --playlists --stats --info --changes --help --version --json --m3u --all --live --duplicates --missing --plist --safecells
trelmix --list -where 	
trelmix --list -so	-sort
trelmix --stats -b	-by
trelmix --stats -by 	
trelmix --list --d	--duplicates
trelmix --list --m	--m3u --missing
trelmix -stats 	1
trelmix -changes 	1
trelmix --changes -si	-since
trelmix --changes -since 	library.xml music other.txt -
trelmix --list --j	--json
trelmix --list -pathf	-pathfrom
trelmix --list --m3u -pathfrom /a -pathto 	music
trelmix --list -m3udir 	music
trelmix --list -c	-csv
trelmix -format 	
trelmix -pathfrom 	
trelmix --p	--playlists --plist
trelmix -g	-genre
trelmix --list -al	-album
trelmix --playlists -pl	-playlist -playlistid
trelmix --list -l	-library -limit
trelmix -library 	library.xml music other.txt -
trelmix -library l	library.xml
trelmix --playlists -library o	other.txt
trelmix -playlists 	1
trelmix -playlist 	
trelmix -album 	
trelmix --list -p	-purchased -playlist -playlistid -pathfrom -pathto
trelmix --list -purchased 	y n
trelmix --list -purchased y	y
trelmix --list -purchased x	
trelmix -list 	1
trelmix -name 	
trelmix -name -	
trelmix -tid 	
trelmix -x 	
trelmix -name -purchased 	--list --playlists --stats --info --changes --help -h --version --json --m3u --all --live --duplicates --missing --plist --safecells -name -genre -artist -album -tid -purchased -playlist -playlistid -library -format -csv -m3udir -pathfrom -pathto -where -sort -limit -now -by -since -keys
trelmix -name x --list -a	-artist -album
trelmix --list -a	-artist -album
trelmix --tid -t	-tid
trelmix ab	
CASES
)

sorted() {
    (( $# )) && printf '%s\n' "$@" | LC_ALL=C sort | paste -sd ' '
}

run_cases() {
    local mode=$1 failures=0 line expected got
    while IFS=$'\t' read -r line expected; do
        COMP_LINE=$line
        COMP_POINT=${#line}
        read -ra COMP_WORDS <<<"$line"
        [[ $line == *' ' ]] && COMP_WORDS+=('')
        COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
        COMPREPLY=()
        _trelmix trelmix "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
        got=$(sorted ${COMPREPLY[@]+"${COMPREPLY[@]}"})
        if [[ $got != "$(sorted $expected)" ]]; then
            echo "FAIL ($mode): '$line' completed to '$got', expected '$expected'"
            failures=$(( failures + 1 ))
        fi
    done <<<"$cases"
    return $(( failures > 0 ))
}

# File names are completed from a folder that holds two files and a folder.
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
touch "$dir/library.xml" "$dir/other.txt"
mkdir "$dir/music"
cd "$dir" || exit 1

status=0
( source "$script" && run_cases plain ) || status=1

bash_completion=/usr/share/bash-completion/bash_completion
if [[ -r $bash_completion ]]; then
    ( source "$bash_completion" && source "$script" && run_cases bash-completion ) || status=1
else
    echo "bash-completion not installed: checked the script on its own only"
fi
exit $status
