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
apt_lock_limit=600   # for the lock of another apt (an unattended upgrade, a second job)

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
    local missing=() package
    for package in "$@"; do
        [ "$(dpkg -s "$package" 2>/dev/null | sed -n 's/^Status: //p')" = "install ok installed" ] \
            || missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "installing ${missing[*]}" >&2
    if [ -z "${apt_updated:-}" ]; then
        apt_get "installing ${missing[*]}" update -qq
        apt_updated=yes
    fi
    apt_get "installing ${missing[*]}" install -y -qq --no-install-recommends "${missing[@]}"
}

# apt_get STEP ARG...: apt-get ARG..., its output added to $work/apt.log, a failure failing
# STEP with apt's first error. The lock another apt holds (an unattended upgrade, a second
# job on the machine) is waited for up to $apt_lock_limit seconds (or YUXPLASM_TIME_LIMIT):
# dpkg's by apt itself, the package lists' (apt-get update waits for none) by trying again
# every 5 s; a wait that runs out says so.
apt_get() {
    local step=$1 limit=${YUXPLASM_TIME_LIMIT:-$apt_lock_limit} log="$work/apt.log" started=$SECONDS locked
    shift
    until DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$limit" "$@" >>"$log" 2>&1; do
        locked=$(tail -n 2 "$log" | grep -E '^E: (Could not get lock|Unable to acquire the dpkg frontend lock)' || true)
        [ -n "$locked" ] || fail "$step" "apt-get $1 failed: $(first_apt_error "$log")"
        [[ "$1" == update && $((SECONDS - started)) -lt $limit ]] \
            || fail "$step" "apt-get $1 waited $((SECONDS - started)) s for the lock another apt holds (at most $limit s), and gave up: $locked"
        sleep 5
    done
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

# The README's test command, word for word; readme-check holds the README to it.
readme_test_command="cmake -S . -B build -DBUILD_TESTING=ON && cmake --build build --parallel && ctest --test-dir build --output-on-failure --no-tests=error"

# readme_tests: the running check's step that runs the README's test command in the current
# folder, word for word, with ctest's JUnit file added (build/readme-tests.xml). Its
# output is printed, and kept in $work/readme-tests.log. Every test must run and pass.
readme_tests() {
    local log="$work/readme-tests.log" status=0 summary
    rm -f build/readme-tests.xml
    bash -c "$readme_test_command --output-junit readme-tests.xml" 2>&1 | tee "$log" || status=$?
    summary=$(tests_passed "$step" "$log" build/readme-tests.xml "$status")
    note "$summary"
}

# workflow STEP NAME [SKIP...]: runs the presets' workflow NAME (configure, build and test),
# which builds into build-NAME, where its test preset leaves ctest's JUnit file; its output
# goes to $work/NAME.log, limited to $build_limit and $all_tests_limit seconds together
# (ctest limits each test too). The tests must pass, and only the SKIPs may skip
# (tests_passed); prints how many passed and skipped.
workflow() {
    local step=$1 name=$2 log="$work/$2.log" junit="$PWD/build-$2/junit.xml" status=0
    shift 2
    rm -f "$junit"
    run_limited "$((build_limit + all_tests_limit))" "$step" cmake --workflow --preset "$name" >"$log" 2>&1 \
        || status=$?
    tests_passed "$step" "$log" "$junit" "$status" "$@"
}

# tests_passed STEP LOG JUNIT STATUS [SKIP...]: the verdict on a build and ctest run that
# exited with STATUS, its output in LOG and ctest's JUnit file in JUNIT. Fails STEP when no
# JUnit file was written (the log's first error says why), when it lists no test, for a
# failed test (the first, with the line of its output that says why), for a skipped test
# other than the SKIPs, and for any other status. ctest counts a skipped test among the
# passed, so a check it could not make would otherwise pass unseen; the skip's reason is
# in the test's output (ctest --test-dir BUILD -R NAME -V). Prints how many tests passed
# and how many skipped.
tests_passed() {
    local step=$1 log=$2 junit=$3 status=$4 total failed name skipped=0 skips
    shift 4
    skips=$(printf '\n%s' "$@")$'\n'
    need_packages libxml2-utils
    [ -f "$junit" ] || fail "$step" "exited with status $status and no JUnit file from ctest: $(first_error "$log"), see $log"
    total=$(xmllint --xpath 'count(//testcase)' "$junit" 2>"$work/xmllint.log") \
        || fail "$step" "cannot read ctest's JUnit file $junit: $(head -n 1 "$work/xmllint.log")"
    [ "$total" -gt 0 ] || fail "$step" "ctest ran no test, see $log"
    failed=$(xmllint --xpath 'count(//testcase[failure])' "$junit")
    [ "$failed" -eq 0 ] || fail "$step" "$failed of $total tests failed, the first $(xmllint --xpath 'string((//testcase[failure])[1]/@name)' "$junit"): $(first_failure_reason "$junit"), see $log"
    while IFS= read -r name; do
        [[ "$skips" == *$'\n'"$name"$'\n'* ]] || fail "$step" "test $name was skipped, see $log"
        skipped=$((skipped + 1))
    done < <(junit_tests "$junit" skipped)
    [ "$status" -eq 0 ] || fail "$step" "exited with status $status: $(first_error "$log"), see $log"
    echo "$((total - skipped)) of $total tests passed${*:+, $skipped skipped as expected}"
}

# junit_tests JUNIT KIND: the names, one a line, of the tests that ctest's JUnit file lists
# with a KIND element: failure (failed or timed out) or skipped (skipped, or not run).
junit_tests() {
    local count i
    count=$(xmllint --xpath "count(//testcase[$2])" "$1")
    for ((i = 1; i <= count; i++)); do
        xmllint --xpath "string((//testcase[$2])[$i]/@name)" "$1"
    done
}

# first_failure_reason JUNIT: the line of the first failed test's output that says why (a
# failed check, an error, Wine's complaint) with up to six after it, or else its first line;
# a test with no output (one timed out) gets how long it ran.
first_failure_reason() {
    local reason
    reason=$(xmllint --xpath 'string((//testcase[failure])[1]/system-out)' "$1" | awk '
        { gsub(/^[ \t]+|[ \t\r]+$/, "") }
        !NF { next }
        first == "" { first = $0 }
        more > 0 && /^\[/ { more = 0 }  # GoogleTest markers end the reason
        more > 0 { why = why " " $0; more--; next }
        why == "" && /Failure|[Ee]rror|[Ff]atal|wine:|[Tt]imeout/ { why = $0; more = 6 }
        END { print substr(why != "" ? why : first, 1, 400) }')
    echo "${reason:-no output, after $(xmllint --xpath 'string((//testcase[failure])[1]/@time)' "$1") s}"
}
