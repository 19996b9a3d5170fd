# Bash completion of netdisk-batch-cli: its commands and their options.
_netdisk_batch_cli() {
  local cur prev words cword
  _init_completion || return
  local globals="--web-host --static-host --cookies --pace-scale --help --version"
  local commands="whoami search replace affix insert delete history undo retry resume export"
  local batch="--pages --dry-run --paths-from --per-task --json"
  case "$prev" in
    --cookies|--paths-from)
      _filedir
      return
      ;;
    --web-host|--static-host|--pace-scale|--pages|--per-task|--with|--prefix|--suffix|--text|--exclude)
      return
      ;;
  esac
  local command="" i
  for ((i = 1; i < cword; i++)); do
    case "${words[i]}" in
      --web-host|--static-host|--cookies|--pace-scale) ((i++)) ;;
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
    delete) options="--yes --include-folders --pages --dry-run --paths-from --json" ;;
    history) options="--json" ;;
    undo|retry|resume) options="--json" ;;
    *) options="" ;;
  esac
  COMPREPLY=($(compgen -W "$options" -- "$cur"))
}
complete -F _netdisk_batch_cli netdisk-batch-cli
