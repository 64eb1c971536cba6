# bash completion for trelmix

_trelmix()
{
    local cur words cword
    if declare -F _init_completion >/dev/null; then
        # Keeps patterns holding = or : in one word.
        _init_completion -n =: || return
    else
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
        cur=${COMP_WORDS[COMP_CWORD]}
    fi

    # A single-dash word takes the next word as its value, whatever that
    # word is, so find out whether the word being completed is such a value.
    local i owner=
    for (( i = 1; i < cword; i++ )); do
        case ${words[i]} in
            --*) ;;
            -*)
                if (( i + 1 == cword )); then
                    owner=${words[i]}
                fi
                (( i++ ))
                ;;
        esac
    done

    COMPREPLY=()
    case $owner in
        -purchased) COMPREPLY=($(compgen -W 'y n' -- "$cur")) ;;
        -now) COMPREPLY=($(compgen -W 'export' -- "$cur")) ;;
        -list | -playlists | -stats | -info | -changes) COMPREPLY=($(compgen -W '1' -- "$cur")) ;;
        -pathto | -m3udir)
            # The folder the music now lives in, or the playlists go to.
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -d -- "$cur"))
            ;;
        -library | -since)
            # A file, or - for standard input.
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            [[ -z $cur ]] && COMPREPLY+=(-)
            ;;
        ?*) ;;  # a pattern, a track or playlist ID, a template, a prefix, an expression, keys, a count or a word nobody reads
        *)
            # -list, -playlists, -stats, -info, -changes, -help, -version, -json,
            # -m3u, -all, -live, -duplicates, -missing, -plist and -safecells are left
            # out: before another word they would take it as their value.
            if [[ -z $cur || $cur == -* ]]; then
                COMPREPLY=($(compgen -W '--list --playlists --stats --info --changes --help -h --version --json --m3u --all --live
                                       --duplicates --missing --plist --safecells -name -genre -artist -album -tid
                                       -purchased -playlist -playlistid -library -format -csv -m3udir
                                       -pathfrom -pathto -where -sort -limit -now -by -since -keys' -- "$cur"))
            fi
            ;;
    esac
}
complete -F _trelmix trelmix
