# Bash completion of netdisk-batch-cli: its commands and their options.
_netdisk_batch_cli() {
  local cur prev words cword
  _init_completion || return
  local globals="--web-host --static-host --cookies --pace --pace-scale --help --version"
  local commands="whoami search replace affix insert rename delete history undo retry resume export"
  local batch="--pages --dry-run --paths-from --per-task --only --ext --json"
  case "$prev" in
    --cookies|--paths-from|--rules|--mapping)
      _filedir
      return
      ;;
    --only)
      COMPREPLY=($(compgen -W "files folders" -- "$cur"))
      return
      ;;
    --pace)
      COMPREPLY=($(compgen -W "service careful" -- "$cur"))
      return
      ;;
    --case)
      COMPREPLY=($(compgen -W "lower upper title" -- "$cur"))
      return
      ;;
    --scope)
      COMPREPLY=($(compgen -W "name stem extension" -- "$cur"))
      return
      ;;
    --web-host|--static-host|--pace-scale|--pages|--per-task|--with|--prefix|--suffix|--text|--exclude|--ext|--regex|--to)
      return
      ;;
  esac
  local command="" i
  for ((i = 1; i < cword; i++)); do
    case "${words[i]}" in
      --web-host|--static-host|--cookies|--pace|--pace-scale) ((i++)) ;;
      -*) ;;
      *) command="${words[i]}"; break ;;
    esac
  done
  local options
  case "$command" in
    "") options="$globals $commands" ;;
    search) options="--pages --json" ;;
    replace) options="--with $batch" ;;
    affix) options="--prefix --suffix $batch" ;;
    insert) options="--text --before --after --exclude $batch" ;;
    rename) options="--regex --to --ignore-case --scope --case --rules --mapping $batch" ;;
    delete) options="--yes --include-folders --pages --dry-run --paths-from --only --ext --json" ;;
    history) options="--json" ;;
    undo|retry|resume) options="--yes --json" ;;
    *) options="" ;;
  esac
  COMPREPLY=($(compgen -W "$options" -- "$cur"))
}
complete -F _netdisk_batch_cli netdisk-batch-cli
