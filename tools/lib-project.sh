# The project's helpers for the tools and .ci/run, sourced by lib.sh, the check framework:
# the project's folder, version and data file layout, the reference digest, time limits,
# package installs, builds (the page's among them), runs of a program, and the checks of
# a run's data file and of a ctest run.
# shellcheck shell=bash disable=SC2034,SC2154 # the variables go both ways

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The checks compare random sections with the clock; a caller's SOURCE_DATE_EPOCH would pin
# them.
unset SOURCE_DATE_EPOCH

# The data file: movement and palette sections (fixed bytes), then the random section.
palette_start=40000
fixed_length=43072
file_size=108608

# Seconds a program may take before it is taken to hang; YUXPLASM_TIME_LIMIT replaces them.
native_limit=120
emulated_limit=300   # under qemu, Wine or valgrind
all_tests_limit=1800 # for a whole ctest run under Wine or qemu (ctest limits each test too)
long_limit=600       # for a download, or the README's commands
build_limit=1800     # for configuring or building from scratch, on a busy machine

# Builds of the presets' workflows, which no command line gives --parallel, use every CPU.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# The project's version, set once in project() of CMakeLists.txt; the programs and the
# packages carry it.
version=$(sed -n 's/^project(yuxplasm VERSION \([0-9.]*\)[ )].*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || fail setup "CMakeLists.txt has no project(yuxplasm VERSION ...)"

# SHA-256 of the movement and palette sections, from an independent computation of the
# tables in exact rational arithmetic with explicit rounding; the tests read it there too.
reference_digest=$(cat "$root/tests/fixed_sections.sha256" 2>/dev/null || true)
[[ "$reference_digest" =~ ^[0-9a-f]{64}$ ]] \
    || fail setup "tests/fixed_sections.sha256 holds no SHA-256 digest in hex on one line"

# need_packages PACKAGE...: installs the Debian packages that are not installed yet.
need_packages() {
    local missing=() package log="$work/apt.log"
    for package in "$@"; do
        [ "$(dpkg -s "$package" 2>/dev/null | sed -n 's/^Status: //p')" = "install ok installed" ] \
            || missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "installing ${missing[*]}"
    if [ -z "${apt_updated:-}" ]; then
        DEBIAN_FRONTEND=noninteractive apt-get update -qq >>"$log" 2>&1 \
            || fail "installing ${missing[*]}" "apt-get update failed: $(first_apt_error "$log")"
        apt_updated=yes
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
        >>"$log" 2>&1 || fail "installing ${missing[*]}" "apt-get install failed: $(first_apt_error "$log")"
}

# copy_committed FOLDER: the repository's committed files, as they are in the work tree,
# copied into FOLDER.
copy_committed() {
    mkdir -p "$1"
    git -C "$root" ls-files -z | tar -C "$root" --null -T - -cf - | tar -C "$1" -xf - \
        || fail "${step:-copy}" "cannot copy the committed files of $root"
}

# first_apt_error LOG: apt's first error line, or its last line when it printed none.
first_apt_error() {
    grep -m 1 '^E:' "$1" || tail -n 1 "$1"
}

# npm_install PACKAGE...: installs npm packages (NAME@VERSION, pinned) into the work folder
# only, where Node finds them through NODE_PATH; a failure fails the check with npm's reason.
npm_install() {
    local status=0 log="$work/npm.log"
    run_limited "$long_limit" "$step" npm install --prefix "$work/npm" --no-save --no-package-lock \
        --no-audit --no-fund "$@" >"$log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "$step" "npm install exited with status $status: $(
        { grep '^npm error' "$log" | grep -v -e '^npm error code ' -e 'complete log' || tail -n 1 "$log"; } | head -n 1)"
    export NODE_PATH="$work/npm/node_modules"
}

# put_field FILE OFFSET byte|word VALUE: writes VALUE over the field at OFFSET, a word low
# byte first.
put_field() {
    local bytes
    bytes=$(printf '\\x%02x' $(($4 & 0xFF)))
    [ "$3" = byte ] || bytes+=$(printf '\\x%02x' $(($4 >> 8 & 0xFF)))
    # shellcheck disable=SC2059 # the escapes are the format
    printf "$bytes" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# build STEP SOURCE DIR TARGETS [CMAKE_OPTION...]: configures DIR from SOURCE with the options
# (`--preset NAME` for one of the project's own builds) and builds TARGETS, a list of
# words (`all` for everything); the output goes to DIR.log, and a failure fails STEP.
build() {
    local step=$1 source=$2 dir=$3 targets=$4
    shift 4
    rm -f "$dir.log"
    logged "$build_limit" "$step" "$dir.log" cmake -S "$source" -B "$dir" "$@"
    # shellcheck disable=SC2086 # one word per target
    logged "$build_limit" "$step" "$dir.log" cmake --build "$dir" --parallel "$(nproc)" --target $targets
}

# built_page: a check's step that builds the page with the web preset into build-web/ at the
# root, where every tool of a run finds it (a later one finds it up to date); sets $page to
# its folder.
built_page() {
    need_packages emscripten libstb-dev nodejs
    build "$step" "$root" "$root/build-web" all --preset web
    page="$root/build-web/web"
    [ -f "$page/index.html" ] || fail "$step" "no index.html in $page"
    note "the page in ${page#"$root/"}"
}

# run NAME FOLDER COMMAND...: runs the command in FOLDER (made if missing), leaving in the
# work folder its output in NAME.console and NAME.err, its exit status in NAME.status, and
# the clock read before and after it in NAME.started and NAME.ended. A run that outlasts its
# limit (the longer one under qemu, Wine or valgrind) is killed and fails the check.
run() {
    local name=$1 folder=$2 limit=$native_limit status=0
    shift 2
    case ${1##*/} in qemu-* | wine | valgrind) limit=$emulated_limit ;; esac
    mkdir -p "$folder"
    date +%s >"$work/$name.started"
    (cd "$folder" && run_limited "$limit" "${step:-$name}" "$@") >"$work/$name.console" 2>"$work/$name.err" \
        || status=$?
    date +%s >"$work/$name.ended"
    echo "$status" >"$work/$name.status"
    # A time-out was reported in the subshell; the script ends here too.
    [ ! -e "$YUXPLASM_FAIL_REPORTED" ] || exit 1
}

# exited NAME STATUS: fails the check unless the run NAME exited with STATUS; the reason
# ends with the last line of its standard error.
exited() {
    local status
    status=$(cat "$work/$1.status")
    [ "$status" -eq "$2" ] \
        || fail "$step" "the run exited with status $status, not $2$(tail -n 1 "$work/$1.err" | sed 's/^./: &/')"
}

# where_different A B [LENGTH]: where the files A and B (their first LENGTH bytes) first
# differ, for a FAIL line. cmp -l lists the differences as numbers (1-based offset first),
# the same in every language.
where_different() {
    local at
    at=$({ cmp -l ${3:+-n "$3"} "$1" "$2" 2>/dev/null || true; } | awk 'NR == 1 { print $1; exit }')
    if [ -n "$at" ]; then
        echo "at offset $((at - 1))"
    else
        echo "in length: $(stat -c %s "$2") bytes, not $(stat -c %s "$1")"
    fi
}

# matching_seed RANDOM_SECTION DATA FIRST LAST: the seed of a second from FIRST - 1 to LAST
# whose stream is DATA's random section, or nothing; RANDOM_SECTION is the program built
# from tools/random_section.cpp. The window opens one second early: time(), which the
# program reads, is the kernel's coarse clock and can still be in the previous second a
# few milliseconds after date's.
matching_seed() {
    local helper=$1 random="$work/random-section" t
    tail -c +$((fixed_length + 1)) "$2" >"$random"
    for ((t = $3 - 1; t <= $4; t++)); do
        if "$helper" $((t % 65536)) | cmp -s - "$random"; then
            echo $((t % 65536))
            return 0
        fi
    done
}

# check_data_file STEP DATA REFERENCE RANDOM_SECTION FIRST LAST: DATA is a whole data file
# whose fixed bytes equal REFERENCE's and the reference digest, and whose random section
# is the stream of a second from FIRST - 1 to LAST; prints that second's seed.
check_data_file() {
    local step=$1 data=$2 reference=$3 size digest seed
    [ -f "$data" ] || fail "$step" "the run wrote no YUXSPLASM.DAT"
    size=$(stat -c %s "$data")
    [ "$size" -eq "$file_size" ] || fail "$step" "the file is $size bytes, not $file_size"
    cmp -s -n "$fixed_length" "$reference" "$data" \
        || fail "$step" "tables differ from the native build's $(where_different "$reference" "$data" "$fixed_length")"
    digest=$(head -c "$fixed_length" "$data" | sha256sum)
    digest=${digest%% *}
    [ "$digest" = "$reference_digest" ] \
        || fail "$step" "first $fixed_length bytes have SHA-256 $digest, not the reference $reference_digest"
    seed=$(matching_seed "$4" "$data" "$5" "$6")
    [ -n "$seed" ] || fail "$step" "random section is no seed's stream within the run's clock window"
    echo "$seed"
}

# workflow STEP NAME [SKIP...]: runs the presets' workflow NAME (configure, build, and the
# tests through ctest where it has them), which builds into build-NAME, its output in
# $work/NAME.log, limited to $build_limit and $all_tests_limit seconds together (ctest
# limits each test too). A failure fails STEP with ctest's summary and the first failed
# test with the line of its output that says why, or else the log's first error; so does
# a skipped test other than the SKIPs, named as ctest names them. Prints ctest's summary
# line, if any, and names each test that passed only when run again (the windows preset's).
workflow() {
    local step=$1 name=$2 log="$work/$2.log" status=0 summary failures first
    shift 2
    run_limited "$((build_limit + all_tests_limit))" "$step" cmake --workflow --preset "$name" >"$log" 2>&1 \
        || status=$?
    summary=$(grep -E '^[0-9]+% tests passed' "$log" || true)
    failures=$(failed_tests "$log")
    if [ "$status" -ne 0 ] && [ -n "$summary" ]; then
        first=$(sed -n '/tests FAILED/{n;s/^[[:space:]]*[0-9]* - \(.*\) ([^)]*)$/\1/p;q}' "$log")
        first=$(grep -m 1 -F "$first: " <<<"$failures" || echo "$first")
        fail "$step" "cmake --workflow --preset $name exited with status $status: $summary, first: $first, see $log"
    fi
    [ "$status" -eq 0 ] || fail "$step" "cmake --workflow --preset $name exited with status $status: $(first_error "$log"), see $log"
    only_expected_skips "$step" "$log" "$@"
    echo "$summary${failures:+; passed when run again: $(paste -sd ';' <<<"$failures")}"
}

# failed_tests LOG: a line for each failed run of a test in ctest's output LOG, whether or
# not it passed when run again: the test's name, and the line of its output that says why
# (a failed check, an error, Wine's complaint) with the six after it, or else its first.
failed_tests() {
    awk '
        function report() {
            if (name != "") print name ": " substr(why != "" ? why : first, 1, 400)
            name = ""
        }
        /^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: / {
            report()
            if (/\*\*\*/ && !/\*\*\*(Skipped|Not Run)/) {
                name = $0
                sub(/^.*Test +#[0-9]+: /, "", name)
                sub(/ .*/, "", name)
                why = first = ""
                more = 0
            }
            next
        }
        /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ { report(); next }
        name != "" && NF {
            line = $0
            gsub(/^[ \t]+|[ \t\r]+$/, "", line)
            if (first == "") first = line
            if (more > 0 && line ~ /^\[/) more = 0  # GoogleTest markers end the reason
            if (more > 0) { why = why " " line; more-- }
            else if (why == "" && line ~ /Failure|[Ee]rror|[Ff]atal|wine:|[Tt]imeout/) { why = line; more = 6 }
        }
        END { report() }' "$1"
}

# only_expected_skips STEP LOG [NAME...]: fails STEP naming the first test that ctest's
# output LOG lists as skipped and that is none of the NAMEs. ctest counts a skipped test
# among the passed ones, so a check it could not make would otherwise pass unseen; the
# test's reason is in its own output (ctest --test-dir BUILD -R NAME -V).
only_expected_skips() {
    local step=$1 log=$2 name
    shift 2
    while IFS= read -r name; do
        case " $* " in *" $name "*) continue ;; esac
        fail "$step" "test $name was skipped, see $log"
    done < <(sed -n 's/^[[:space:]]*[0-9]\{1,\} - \(.*\) (Skipped)$/\1/p' "$log")
}
