# The check framework of the tools and .ci/run, sourced after setting `tool` to the name
# their lines carry: the shell's strict mode, a work folder, the checks and their TAP
# stream, the one FAIL line of a failure, and commands run under a time limit with their
# output logged. The project's own helpers are in lib-project.sh, sourced at the end.
#
# `check STEP COMMAND...` runs one check and prints `ok N - STEP: what it saw`. The
# output is TAP: a script that passes ends with `1..N`, its plan; one that fails prints
# `not ok N - STEP: REASON` before it. Every failure prints one line on the standard error,
# `FAIL <tool>: <step>: <reason>`, and exits with status 1; a command that fails where no
# check expects it gets that line too, naming the command. The work folder is removed on
# success and kept on failure, for its logs.
# shellcheck shell=bash disable=SC2034,SC2154 # the variables go both ways
set -eEuo pipefail
shopt -s inherit_errexit

checks=0  # the checks passed so far
step=""   # the check that is running

# FAIL lines go to the standard error the script started with, even from a command whose
# output goes to a file.
exec {report_fd}>&2

work=$(mktemp -d "${TMPDIR:-/tmp}/yuxplasm-${tool##*/}.XXXXXX" 2>/dev/null) \
    || { echo "FAIL $tool: setup: cannot make a work folder in ${TMPDIR:-/tmp}" >&"$report_fd"; exit 1; }
# Holds the first failure once it has been reported, as TOOL: STEP: REASON. A failure inside
# $(...) or a tool run by .ci/run reports there; the marker keeps its caller from
# reporting it again, and gives the caller's `not ok` line its reason.
export YUXPLASM_FAIL_REPORTED=${YUXPLASM_FAIL_REPORTED:-$work/failed}

# fail STEP REASON: the one line of a failure, then status 1.
fail() {
    if [ ! -e "$YUXPLASM_FAIL_REPORTED" ]; then
        echo "FAIL $tool: $1: $2" >&"$report_fd"
        echo "$tool: $1: $2" >"$YUXPLASM_FAIL_REPORTED" 2>/dev/null || true
    fi
    exit 1
}

# at_exit: a script's own clean-up, if it defines `cleanup`; then the end of its TAP
# stream: a failed script's check as `not ok N - STEP: REASON`, a comment line with the
# count, and the plan `1..N`, the last line of every script. Then the work folder goes,
# unless the script failed and left something in it to look into.
at_exit() {
    local status=$? planned=$checks reason
    if declare -F cleanup >/dev/null; then cleanup; fi
    if [ "$status" -ne 0 ]; then
        planned=$((checks + 1))
        reason=$(cat "$YUXPLASM_FAIL_REPORTED" 2>/dev/null || echo "${step:-exit}: exit status $status")
        echo "not ok $planned - ${reason#"$tool: "}"
        echo "# $tool: $checks passed, 1 failed"
    else
        echo "# $tool: $checks passed, 0 failed"
    fi
    echo "1..$planned"
    if [ "$status" -eq 0 ] || [ -z "$(find "$work" -mindepth 1 -maxdepth 1 ! -name failed -print -quit 2>/dev/null)" ]; then
        rm -rf "$work"
    fi
}
trap at_exit EXIT

# on_error STATUS LINE FILE COMMAND: any command that fails where nothing checks it, named
# with the check that ran it.
on_error() {
    local where="line $2"
    [ "$3" = "$0" ] || where="$where of ${3##*/}"
    fail "${step:-$where}" "${step:+$where: }\"$4\" exited with status $1"
}
trap 'on_error $? $LINENO "${BASH_SOURCE[0]}" "$BASH_COMMAND"' ERR

# check STEP COMMAND [ARG...]: runs one check, COMMAND in this shell (what it sets stays
# set) with $step set to STEP. A failure ends the script with its FAIL line, through
# `fail "$step" REASON` or any command failing unchecked; when COMMAND returns, the check's
# line is printed: `ok N - STEP`, then what COMMAND gave to `note`.
check() {
    step=$1
    notes=""
    shift
    "$@"
    checks=$((checks + 1))
    echo "ok $checks - $step${notes:+: $notes}"
    step=""
}

# note TEXT: adds TEXT to the line of the check that is running.
note() {
    notes+=${notes:+, }$1
}

[[ "${YUXPLASM_TIME_LIMIT:-1}" =~ ^[1-9][0-9]*$ ]] \
    || fail "YUXPLASM_TIME_LIMIT" "'$YUXPLASM_TIME_LIMIT' is not a whole number of seconds above 0"

# first_error LOG: the first error line of a build, test or cpack log, or its last line when
# none says error; CMake's "Error at ...:" is followed by its indented reason, joined on.
first_error() {
    [ -f "$1" ] || { echo "its log $1 is gone"; return; }
    awk '/[Ee]rror/ && !found { found = 1; text = $0; more = /:$/; next }
         found && more && /^  / { sub(/^ +/, ""); text = text " " $0; next }
         found { exit }
         { last = $0 }
         END { print found ? text : last }' "$1"
}

# run_limited LIMIT STEP COMMAND...: runs the command, killed after LIMIT seconds (or
# YUXPLASM_TIME_LIMIT), which fails STEP; otherwise returns the command's status.
run_limited() {
    local limit=${YUXPLASM_TIME_LIMIT:-$1} step=$2 status=0 started=$SECONDS word words=()
    shift 2
    timeout -k 10 "$limit" "$@" || status=$?
    # 124: stopped by SIGTERM; 137: it ignored that and SIGKILL followed 10 s later.
    if [ "$status" -eq 124 ] || { [ "$status" -eq 137 ] && [ $((SECONDS - started)) -ge "$limit" ]; }; then
        # Paths by their last part; a word with spaces is a command line for a shell, quoted whole.
        for word in "$@"; do
            if [[ "$word" == *[[:space:]]* ]]; then words+=("'$word'"); else words+=("${word##*/}"); fi
        done
        fail "$step" "${words[*]} timed out after $limit s"
    fi
    return "$status"
}

# logged LIMIT STEP LOG COMMAND...: runs the command through run_limited, its output added
# to LOG; a status other than 0 fails STEP with the log's first error.
logged() {
    local limit=$1 step=$2 log=$3 status=0
    shift 3
    run_limited "$limit" "$step" "$@" >>"$log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "$step" "${1##*/} exited with status $status: $(first_error "$log"), see $log"
}

# The project's helpers.
# shellcheck source=tools/lib-project.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib-project.sh"
