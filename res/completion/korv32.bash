# bash completion for korv32
_korv32() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  # bash splits "--format=b" into "--format", "=" and "b".
  if [[ $cur == = ]]; then
    prev=${COMP_WORDS[COMP_CWORD-1]}
    cur=
  elif [[ $prev == = ]]; then
    prev=${COMP_WORDS[COMP_CWORD-2]}
  fi
  case $cur in
    --detect=*)
      COMPREPLY=($(compgen -W "header contents manual" -- "${cur#*=}")); return ;;
    --encode=*)
      COMPREPLY=($(compgen -W "single multi" -- "${cur#*=}")); return ;;
    --format=*)
      COMPREPLY=($(compgen -W "mime uu xx btoa binhex" -- "${cur#*=}")); return ;;
    --priority=*)
      COMPREPLY=($(compgen -W "idle lowest below-normal normal above-normal highest time-critical" \
        -- "${cur#*=}")); return ;;
    --output-dir=*)
      COMPREPLY=($(compgen -d -- "${cur#*=}")); compopt -o filenames; return ;;
    --*)
      COMPREPLY=($(compgen -W "--decode --fast --detect= --encode --encode= --format= --list
        --output-dir= --show-output --sync --priority= --quiet --verbose --recursive --console --help \
        --version" \
        -- "$cur"))
      [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace
      return ;;
    /*)
      # Slash switches, and absolute paths (which also start with "/").
      local switches="/D /D1 /D2 /DM /FD /FD1 /FD2 /FDM /ND /ND1 /ND2 /NDM /E /ES /EM
        /CF-M /CF-U /CF-X /CF-B /CF-H /CDLG /NCDLG /SRES /NRES /SYNC /NSYNC
        /PRI-I /PRI-L /PRI-B /PRI-N /PRI-A /PRI-H /PRI-T"
      COMPREPLY=($(compgen -W "$switches" -- "$cur") $(compgen -f -- "$cur"))
      compopt -o filenames
      return ;;
  esac
  case $prev in
    --output-dir) COMPREPLY=($(compgen -d -- "$cur")); compopt -o filenames; return ;;
    --format) COMPREPLY=($(compgen -W "mime uu xx btoa binhex" -- "$cur")); return ;;
    --detect) COMPREPLY=($(compgen -W "header contents manual" -- "$cur")); return ;;
    --priority)
      COMPREPLY=($(compgen -W "idle lowest below-normal normal above-normal highest time-critical" \
        -- "$cur")); return ;;
  esac
  COMPREPLY=($(compgen -f -- "$cur"))
  compopt -o filenames
}
complete -F _korv32 korv32
