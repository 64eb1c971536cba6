#!/usr/bin/env zsh
# Checks the zsh completion of trelmix: an interactive zsh on a
# pseudo-terminal loads it, completes each command line at a tab, and prints
# the matches instead of inserting them. Exits 77 (skipped) without zsh/zpty.
# Usage: zsh_completion_test.zsh path/to/_trelmix
emulate -L zsh
script=${1:?usage: zsh_completion_test.zsh path/to/_trelmix}
zmodload zsh/zpty 2>/dev/null || { print "zsh/zpty not available"; exit 77 }

dir=$(mktemp -d) || exit 1
trap 'rm -rf $dir' EXIT
cp $script $dir/_trelmix
mkdir $dir/files && touch $dir/files/library.xml $dir/files/other.txt
cat >$dir/setup.zsh <<'SETUP'
PROMPT=
autoload -Uz compinit && compinit -u -D
zstyle ':completion:*' list-grouped false
zstyle ':completion:*' insert-tab false
# Each match that a completion adds is printed, marked, rather than offered;
# the calls that only ask compadd which words match go through.
compadd() {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then
    builtin compadd "$@"
    return
  fi
  local -a hits
  builtin compadd -A hits "$@"
  local hit
  for hit in $hits; do print -r -- "<match>$hit"; done
}
# Tab completes and then marks the end of its matches: a line typed after the
# tab would be typeahead, which makes zsh cut a slow completion short.
complete-and-mark() { zle complete-word; print -r -- '<done>' }
zle -N complete-and-mark
bindkey '^I' complete-and-mark
print '<ready>'
SETUP

# The matches for the command line $1, sorted, on one line.
matches() {
  zpty z "cd ${(q)dir}/files && FPATH=${(q)dir}:\$FPATH zsh -f -i"
  zpty -w z "source ${(q)dir}/setup.zsh"
  local line
  local -a found
  while zpty -r z line; do [[ $line == '<ready>'* ]] && break; done
  zpty -w -n z "$1"$'\t'
  while zpty -r z line; do
    [[ $line == *'<done>'* ]] && break
    line=${${line//$'\r'/}%$'\n'}
    [[ $line == *'<match>'* ]] && found+=(${line#*<match>})
  done
  zpty -d z
  print -r -- ${(j: :)${(ou)found}}
}

all='--all --changes --duplicates --help --info --json --list --live --m3u --missing --playlists --plist --safecells --stats --version -album -artist -by -csv -format -genre -h -keys -library -limit -m3udir -name -now -pathfrom -pathto -playlist -playlistid -purchased -since -sort -tid -where'
# Each case: the command line up to the cursor, a tab, the expected matches.
cases=(
  "trelmix -	$all"
  "trelmix --	--all --changes --duplicates --help --info --json --list --live --m3u --missing --playlists --plist --safecells --stats --version"
  "trelmix --p	--playlists --plist"
  "trelmix -a	-album -artist"
  "trelmix --list -	--all --duplicates --help --json --live --m3u --missing --plist --safecells --version -album -artist -by -csv -format -genre -h -library -limit -m3udir -name -now -pathfrom -pathto -playlist -playlistid -purchased -sort -tid -where"
  "trelmix --playlists --	--all --help --json --live --safecells --version"
  "trelmix --list --json -	--all --duplicates --help --live --missing --version -album -artist -by -genre -h -library -limit -name -now -pathfrom -pathto -playlist -playlistid -purchased -sort -tid -where"
  "trelmix --list -format x --	--all --duplicates --help --live --missing --version"
  "trelmix --stats --	--all --help --json --live --version"
  "trelmix --stats -	--all --help --json --live --version -album -artist -by -genre -h -library -limit -name -now -pathfrom -pathto -playlist -playlistid -purchased -sort -tid -where"
  "trelmix -purchased 	n y"
  "trelmix -library 	library.xml other.txt"
  "trelmix -library o	other.txt"
  "trelmix --list -csv x --	--all --duplicates --help --live --missing --safecells --version"
  "trelmix --changes -	--all --help --json --safecells --version -album -artist -by -csv -genre -h -keys -library -limit -name -now -pathfrom -pathto -playlist -playlistid -purchased -since -sort -tid -where"
  "trelmix --changes -since 	library.xml other.txt"
)
integer failures=0
local entry expected got
for entry in $cases; do
  expected=${entry#*$'\t'}
  got=$(matches "${entry%%$'\t'*}")
  if [[ $got != "$expected" ]]; then
    print -r -- "FAIL: '${entry%%$'\t'*}' completed to '$got', expected '$expected'"
    (( failures++ ))
  fi
done
exit $(( failures > 0 ))
