/*
 * Loads libQuenlet.so by path in a process that has nothing else: its
 * folder holds only libQuenlet.so and libCommon.so and LD_LIBRARY_PATH is
 * unset. Creating a communication object must succeed without the engine,
 * and its operations must answer QL_ERR_NO_ENGINE.
 *   quenlet_fresh_process <folder>/libQuenlet.so
 */
#define _GNU_SOURCE

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quenlet/quenlet.h"

/* Counts failed checks; main runs every check and then turns a non-zero count into exit status 1,
   so one failure does not hide the ones after it. */
static int g_failures;

#define CHECK(cond)                                                                  \
    do {                                                                             \
        if (!(cond)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++g_failures;                                                            \
        }                                                                            \
    } while (0)

/* dlsym gives an object pointer; copy it into a function pointer. */
#define LOAD(handle, variable, name)                          \
    do {                                                      \
        void* symbol_ = dlsym((handle), (name));              \
        if (symbol_ == NULL) {                                \
            fprintf(stderr, "missing export %s\n", (name));   \
            return 1;                                         \
        }                                                     \
        memcpy(&(variable), &symbol_, sizeof(variable));      \
    } while (0)

/* True when the module holding `symbol` was loaded from `folder`. */
static int LoadedFrom(void* symbol, const char* folder)
{
    Dl_info info;
    if (symbol == NULL || dladdr(symbol, &info) == 0 || info.dli_fname == NULL)
        return 0;
    /* Only the prefix is compared: folder keeps its trailing slash, so "/opt/q/" matches
       "/opt/q/libQuenlet.so" but not "/opt/qx/libQuenlet.so". dladdr gives the file name of the
       loaded object that contains the address. */
    return strncmp(info.dli_fname, folder, strlen(folder)) == 0;
}

int main(int argc, char** argv)
{
    void* (*createComm)(void);
    void (*releaseComm)(void*);
    int (*start)(void*, int, int, int, int, int, int, int, int, const char*);
    int (*sendAsync)(void*, SECS_MSG_INFO*, void*);
    int (*setCallbacks)(void*, QL_ReceiveCallback, QL_StateCallback, void*);
    void* (*createData)(void);
    void (*deleteData)(void*);
    char folder[4096];
    const char* slash;
    void* library;
    void* common;
    void* comm;
    void* data;
    SECS_MSG_INFO info;

    if (argc != 2) {
        fprintf(stderr, "usage: %s <folder>/libQuenlet.so\n", argv[0]);
        return 2;
    }
    /* Checked rather than required: with the variable set the run still goes on and only exits 1
       at the end. */
    CHECK(getenv("LD_LIBRARY_PATH") == NULL);
    slash = strrchr(argv[1], '/');
    /* The folder keeps the slash. For "/opt/q/libQuenlet.so" the slash is at index 6, so 7 bytes
       are copied and the terminator goes at index 7, which needs 6 + 2 bytes of buffer. A bare
       file name has no slash and exits 2. */
    if (slash == NULL || (size_t)(slash - argv[1]) + 2 > sizeof folder)
        return 2;
    memcpy(folder, argv[1], (size_t)(slash - argv[1]) + 1);
    folder[slash - argv[1] + 1] = '\0';

    /* RTLD_NOW resolves every symbol at load time, so a missing dependency fails here with
       dlerror's text instead of at the first call. RTLD_LOCAL keeps the library's symbols out of
       the global namespace. */
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    /* Each LOAD returns 1 from main as soon as one export is absent, so none of the calls below
       can run through a null pointer. */
    LOAD(library, createComm, "QL_CreateCommObject");
    LOAD(library, releaseComm, "QL_ReleaseCommObject");
    LOAD(library, start, "QL_Start");
    LOAD(library, sendAsync, "QL_SendAsyncMessage");
    LOAD(library, setCallbacks, "QL_SetCallbackObject");
    LOAD(library, createData, "QL_CreateDataObject");
    LOAD(library, deleteData, "QL_DelereDataObject");

    /* Both libraries come from the folder, and the engine from nowhere. */
    CHECK(LoadedFrom(dlsym(library, "QL_Start"), folder));
    /* RTLD_NOLOAD loads nothing. It returns a handle only if libCommon.so is already in the
       process, and nothing in this program opens it directly. */
    common = dlopen("libCommon.so", RTLD_NOW | RTLD_NOLOAD);
    CHECK(common != NULL);
    if (common != NULL) {
        CHECK(LoadedFrom(dlsym(common, "common_malloc"), folder));
        /* Drops the reference that the RTLD_NOLOAD open added. */
        dlclose(common);
    }

    comm = createComm();
    CHECK(comm != NULL);
    /* Under RTLD_NOLOAD a NULL means creating the object did not bring libHalvane.so into the
       process. */
    CHECK(dlopen("libHalvane.so", RTLD_NOW | RTLD_NOLOAD) == NULL);
    CHECK(setCallbacks(comm, NULL, NULL, NULL) == 0);
    CHECK(start(comm, 45000, 10000, 5000, 10000, 0, 1, 5000, 0, "127.0.0.1") ==
          QL_ERR_NO_ENGINE);
    data = createData();
    memset(&info, 0, sizeof info);
    info.stream = 1;
    info.function = 1;
    /* systemBytes starts at 99, so the check after the send proves that the failed send wrote 0
       into the record and did not leave it alone. */
    info.systemBytes = 99;
    CHECK(sendAsync(comm, &info, data) == QL_ERR_NO_ENGINE);
    CHECK(info.systemBytes == 0);
    deleteData(data);
    /* The data and communication objects are released even after failed checks, so the release
       path without an engine also runs. */
    releaseComm(comm);

    if (g_failures != 0) {
        fprintf(stderr, "%d check(s) failed\n", g_failures);
        return 1;
    }
    printf("fresh process: create succeeded, Start returned %d\n", QL_ERR_NO_ENGINE);
    return 0;
}
