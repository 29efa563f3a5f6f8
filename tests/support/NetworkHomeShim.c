/* Preloaded (LD_PRELOAD) into a process to make its home folder behave as an NFS or SMB mount
   does for the settings store:
   - flock() becomes a lock on the whole file of the kind fcntl() takes (an open-file-description
     lock, so that two descriptors of one process still exclude each other), as Linux's NFS and
     SMB clients emulate it: a flock and a record lock on the same file then conflict;
   - with TARN_SHIM_BLIND_WATCHES set, inotify watches are accepted but never report anything, as
     a network file system never sees another client's close. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/inotify.h>

int flock (int fd, int operation)
{
    struct flock whole = { 0 };
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;

    switch (operation & ~LOCK_NB)
    {
        case LOCK_SH: whole.l_type = F_RDLCK; break;
        case LOCK_EX: whole.l_type = F_WRLCK; break;
        case LOCK_UN: whole.l_type = F_UNLCK; break;
        default: errno = EINVAL; return -1;
    }

    if (fcntl (fd, (operation & LOCK_NB) ? F_OFD_SETLK : F_OFD_SETLKW, &whole) == 0)
        return 0;

    if (errno == EACCES || errno == EAGAIN)
        errno = EWOULDBLOCK;

    return -1;
}

int inotify_add_watch (int fd, const char* path, uint32_t mask)
{
    typedef int (*AddWatch) (int, const char*, uint32_t);
    static int fakeWatch = 0;

    if (getenv ("TARN_SHIM_BLIND_WATCHES") != NULL)
        return ++fakeWatch;

    AddWatch real;
    void* symbol = dlsym (RTLD_NEXT, "inotify_add_watch");
    memcpy (&real, &symbol, sizeof (real));   /* object to function pointer, as dlsym's users must */
    return real != NULL ? real (fd, path, mask) : -1;
}
