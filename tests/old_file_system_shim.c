/* Loaded with LD_PRELOAD, makes a program see a file system of the kind it must still serve:
 * one that makes no file without a name (open with O_TMPFILE fails with EOPNOTSUPP) and
 * cannot refuse a name that exists in a rename (renameat2 fails with EINVAL, as for
 * RENAME_NOREPLACE on older kernels and some network file systems). Everything else goes
 * to the C library. */
/* Built apart from the program's own settings: these would rename or wrap the functions
 * it defines. */
#undef _FORTIFY_SOURCE
#undef _TIME_BITS
#undef _FILE_OFFSET_BITS
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>

typedef int (*open_function)(const char*, int, ...);
typedef int (*openat_function)(int, const char*, int, ...);

static int refused(int flags) {
#ifdef O_TMPFILE
    return (flags & O_TMPFILE) == O_TMPFILE;
#else
    (void)flags;
    return 0;
#endif
}

static mode_t mode_of(int flags, va_list args) {
    return (flags & O_CREAT) != 0 || refused(flags) ? (mode_t)va_arg(args, int) : 0;
}

#define OPEN(name)                                                            \
    int name(const char* path, int flags, ...) {                             \
        va_list args;                                                         \
        va_start(args, flags);                                                \
        const mode_t mode = mode_of(flags, args);                             \
        va_end(args);                                                         \
        if (refused(flags)) {                                                 \
            errno = EOPNOTSUPP;                                               \
            return -1;                                                        \
        }                                                                     \
        open_function real;                                                   \
        *(void**)&real = dlsym(RTLD_NEXT, #name); /* as POSIX's dlsym says */ \
        return real(path, flags, mode);                                       \
    }

#define OPENAT(name)                                                             \
    int name(int folder, const char* path, int flags, ...) {                    \
        va_list args;                                                            \
        va_start(args, flags);                                                   \
        const mode_t mode = mode_of(flags, args);                                \
        va_end(args);                                                            \
        if (refused(flags)) {                                                    \
            errno = EOPNOTSUPP;                                                  \
            return -1;                                                           \
        }                                                                        \
        openat_function real;                                                    \
        *(void**)&real = dlsym(RTLD_NEXT, #name);                                \
        return real(folder, path, flags, mode);                                  \
    }

OPEN(open)
OPEN(open64)
OPENAT(openat)
OPENAT(openat64)

int renameat2(int old_folder, const char* old_path, int new_folder, const char* new_path,
              unsigned int flags) {
    (void)old_folder;
    (void)old_path;
    (void)new_folder;
    (void)new_path;
    (void)flags;
    errno = EINVAL;
    return -1;
}
