// Putting an export in its place: the one policy every platform follows, over the steps
// each platform gives (export_steps.h).
#include "platform/export_place.h"

#include <cerrno>
#include <functional>
#include <random>

#include "platform/export_steps.h"
#include "platform/file_io.h"

namespace platform {

namespace {

// The longest file name most file systems take; a longer temporary name is not tried.
constexpr std::size_t longest_name = 255;

const char short_stem[] = ".yuxplasm-inspect";
constexpr std::size_t suffix_length = 7;  // a dot and six letters

// A name for a temporary file beside target: a dot, target's name and a random suffix, or,
// in short form, a stem of the program's own and the suffix.
std::string temporary_name(const std::string& target, bool short_form) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string name = short_form ? short_stem : "." + target;
    name += '.';
    while (name.size() < (short_form ? sizeof short_stem - 1 : 1 + target.size()) + suffix_length)
        name += letters[pick(random)];
    return name;
}

// What is done to a stream once it is filled and flushed, before it is closed; false with
// errno set.
using stream_finisher = std::function<bool(std::FILE*)>;

// Lets fill write a stream over the descriptor, then finish, when given, act on it, then
// closes it. 0, or the errno of the first failure (EIO when it set none).
int write_to(int fd, const stream_filler& fill, const stream_finisher& finish = nullptr) {
    descriptor owned(fd);
    std::FILE* out = owned.into_stream("wb");
    if (!out) return errno;
    errno = 0;
    const bool written = fill(out) && std::fflush(out) == 0 && (!finish || finish(out));
    const int write_error = errno;
    const int close_error = close_written(out);
    if (written) return close_error;
    return write_error != 0 ? write_error : EIO;
}

// Standard output or error when the target is one of them, else nullptr.
std::FILE* console_stream(const target& t) {
    if (!t.exists || !t.identity.name.empty()) return nullptr;
    if (same_file(t.identity.file, identity_of(stdout))) return stdout;
    if (same_file(t.identity.file, identity_of(stderr))) return stderr;
    return nullptr;
}

// A copy of the console's descriptor writes after what was printed there; only the copy is
// closed.
int write_through(std::FILE* console, const stream_filler& fill) {
    if (std::fflush(console) != 0) return errno;
    const int fd = duplicate_output(console);
    return fd < 0 ? errno : write_to(fd, fill);
}

int write_directly(const target& t, const stream_filler& fill) {
    const int fd = open_directly(t);
    return fd < 0 ? errno : write_to(fd, fill);
}

// Writes a new file beside the target, makes it reach the disk, and only then gives it the
// target's name: after a crash the name holds the old file or the new one, never an empty one
// nor a part. A file made without a name takes a new target's name itself, in one step, so
// nothing is left if the run ends before; otherwise it is kept under its temporary name and
// renamed into place.
int replace(const target& t, const stream_filler& fill) {
    bool short_form = 1 + t.name.size() + suffix_length > longest_name;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temporary_name(t.name, short_form);
        bool named = false;
        const int fd = create_temporary(t, name, named);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0 && errno == ENAMETOOLONG && !short_form) {
            short_form = true;
            continue;
        }
        // A writable file in a folder that takes no new names can still be written over.
        if (fd < 0 && errno == EACCES && t.exists) return write_directly(t, fill);
        if (fd < 0) return errno;
        const bool in_one_step = !named && !t.exists;
        const std::string& kept = in_one_step ? t.name : name;
        const auto keep = [&](std::FILE* out) {
            return sync_to_disk(out) && keep_temporary(out, t, kept);
        };
        if (const int error = write_to(fd, fill, keep)) {
            remove_temporary(t, name);
            return error;
        }
        return in_one_step ? 0 : replace_with(t, name);
    }
    return EEXIST;
}

}  // namespace

int put_in_place(const target& t, const stream_filler& fill) {
    if (std::FILE* console = console_stream(t)) return write_through(console, fill);
    if (t.folder_named) return EISDIR;
    if (t.exists && !t.regular) return write_directly(t, fill);
    // Replacing could do away with a file its owner made read-only; writing it would fail.
    if (t.write_error != 0) return t.write_error;
    return replace(t, fill);
}

}  // namespace platform
