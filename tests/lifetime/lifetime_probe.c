/* Programs that load the library at run time and unload it the way real programs do, to show
 * that it never keeps a process from ending and never runs code of its own after it was
 * unloaded. The program does not link the library: only the header's types are used.
 *
 *   lifetime_probe unload-with-reader LIBRARY
 *       the library loaded at run time, a UDP handle left open (its reader thread running),
 *       the library unloaded, and main returns
 *   lifetime_probe unload-with-open-file LIBRARY FILE
 *       the same with only a file handle left open (no thread of the library runs)
 *   lifetime_probe thread-after-unload LIBRARY
 *       a thread of the program calls into the library, the library is unloaded, and only
 *       then does that thread end; main waits for it (30 s at most)
 *
 * Exit 0 when the program got to its end; 2 when the library could not be loaded or a call
 * failed; 3 when the thread did not end; 4 when the DLL stayed loaded although no thread of it
 * runs. A hang shows as the runner's time-out. */
#if !defined(_WIN32)
#define _GNU_SOURCE /* pthread_timedjoin_np */
#endif
#include <stdio.h>
#include <string.h>

#include <zorvane/zorvane.h>

/* Any exported function, until cast to its own type. */
typedef void (*AnyFunction)(void);

#if defined(_WIN32)
#include <windows.h>
typedef HMODULE Library;
static Library LoadTheLibrary(const char* path) {
  return LoadLibraryA(path);
}
static AnyFunction Symbol(Library library, const char* name) {
  return (AnyFunction)GetProcAddress(library, name);
}
static int UnloadTheLibrary(Library library) {
  return FreeLibrary(library) ? 0 : -1;
}
/* The DLL goes once the last of its threads has left it (each holds it loaded): 1 once it is
 * gone, 0 when it is still loaded after 30 s. */
static int WaitUntilUnloaded(const char* name) {
  int waited;
  for (waited = 0; waited < 3000; ++waited) {
    if (GetModuleHandleA(name) == NULL) return 1;
    Sleep(10);
  }
  return 0;
}
#else
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>
typedef void* Library;
static Library LoadTheLibrary(const char* path) {
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}
static AnyFunction Symbol(Library library, const char* name) {
  void* address = dlsym(library, name);
  AnyFunction function;
  memcpy(&function, &address, sizeof function); /* POSIX: dlsym's object pointer is a function */
  return function;
}
static int UnloadTheLibrary(Library library) {
  return dlclose(library);
}
#endif

typedef RB_HANDLE(RB_CALL* OpenFileFn)(const char*);
typedef RB_HANDLE(RB_CALL* OpenUdpFn)(const char*, int32_t, const char*, int32_t);
typedef const char*(RB_CALL* LastErrorFn)(void);

static Library LoadOrSay(const char* path) {
  Library library = LoadTheLibrary(path);
  if (library == NULL) fprintf(stderr, "cannot load %s\n", path);
  return library;
}

static int UnloadWithReader(const char* libraryPath) {
  Library library = LoadOrSay(libraryPath);
  OpenUdpFn openUdp;
  if (library == NULL) return 2;
  openUdp = (OpenUdpFn)Symbol(library, "RB_Proto_OpenUdp");
  /* Port 9 (discard) of this machine: nothing needs to answer, the reader just waits. */
  if (openUdp == NULL || openUdp("127.0.0.1", 0, "127.0.0.1", 9) == NULL) {
    fprintf(stderr, "no UDP handle\n");
    return 2;
  }
  if (UnloadTheLibrary(library) != 0) return 2;
  printf("unloaded with a reader running\n");
  return 0;
}

static int UnloadWithOpenFile(const char* libraryPath, const char* file) {
  Library library = LoadOrSay(libraryPath);
  OpenFileFn openFile;
  if (library == NULL) return 2;
  openFile = (OpenFileFn)Symbol(library, "RB_Port_OpenFile");
  if (openFile == NULL || openFile(file) == NULL) {
    fprintf(stderr, "no file handle\n");
    return 2;
  }
  if (UnloadTheLibrary(library) != 0) return 2;
#if defined(_WIN32)
  if (!WaitUntilUnloaded(libraryPath)) {
    fprintf(stderr, "the DLL is still loaded 30 s after FreeLibrary\n");
    return 4;
  }
#endif
  printf("unloaded with a file handle open\n");
  return 0;
}

/* The thread that outlives the library: it calls in (a failing open records a last-error
 * text for this thread), says so, and ends only once the library is gone. */
struct Caller {
  OpenFileFn openFile;
  LastErrorFn lastError;
  int called;
  int mayEnd;
#if defined(_WIN32)
  HANDLE calledEvent;
  HANDLE mayEndEvent;
#else
  pthread_mutex_t mutex;
  pthread_cond_t changed;
#endif
};

static void CallIn(struct Caller* caller) {
  const char* text;
  caller->openFile("");
  text = caller->lastError();
  if (text == NULL || text[0] == '\0') fprintf(stderr, "no last-error text on the thread\n");
}

#if defined(_WIN32)
static DWORD WINAPI CallerThread(void* argument) {
  struct Caller* caller = (struct Caller*)argument;
  CallIn(caller);
  SetEvent(caller->calledEvent);
  WaitForSingleObject(caller->mayEndEvent, INFINITE);
  return 0;
}

static int RunCallerAcrossUnload(struct Caller* caller, Library library) {
  HANDLE thread;
  DWORD waited;
  caller->calledEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
  caller->mayEndEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
  thread = CreateThread(NULL, 0, CallerThread, caller, 0, NULL);
  if (thread == NULL) return 2;
  WaitForSingleObject(caller->calledEvent, INFINITE);
  if (UnloadTheLibrary(library) != 0) return 2;
  SetEvent(caller->mayEndEvent);
  waited = WaitForSingleObject(thread, 30000);
  return waited == WAIT_OBJECT_0 ? 0 : 3;
}
#else
static void* CallerThread(void* argument) {
  struct Caller* caller = (struct Caller*)argument;
  CallIn(caller);
  pthread_mutex_lock(&caller->mutex);
  caller->called = 1;
  pthread_cond_broadcast(&caller->changed);
  while (!caller->mayEnd)
    pthread_cond_wait(&caller->changed, &caller->mutex);
  pthread_mutex_unlock(&caller->mutex);
  return NULL;
}

static int RunCallerAcrossUnload(struct Caller* caller, Library library) {
  pthread_t thread;
  struct timespec deadline;
  pthread_mutex_init(&caller->mutex, NULL);
  pthread_cond_init(&caller->changed, NULL);
  if (pthread_create(&thread, NULL, CallerThread, caller) != 0) return 2;
  pthread_mutex_lock(&caller->mutex);
  while (!caller->called)
    pthread_cond_wait(&caller->changed, &caller->mutex);
  pthread_mutex_unlock(&caller->mutex);
  if (UnloadTheLibrary(library) != 0) return 2;
  pthread_mutex_lock(&caller->mutex);
  caller->mayEnd = 1;
  pthread_cond_broadcast(&caller->changed);
  pthread_mutex_unlock(&caller->mutex);
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += 30;
  return pthread_timedjoin_np(thread, NULL, &deadline) == 0 ? 0 : 3;
}
#endif

static int ThreadAfterUnload(const char* libraryPath) {
  struct Caller caller;
  Library library = LoadOrSay(libraryPath);
  int result;
  if (library == NULL) return 2;
  memset(&caller, 0, sizeof caller);
  caller.openFile = (OpenFileFn)Symbol(library, "RB_Port_OpenFile");
  caller.lastError = (LastErrorFn)Symbol(library, "RB_Library_GetLastErrorText");
  if (caller.openFile == NULL || caller.lastError == NULL) return 2;
  result = RunCallerAcrossUnload(&caller, library);
  if (result == 0) printf("the thread ended after the unload\n");
  return result;
}

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  if (strcmp(mode, "unload-with-reader") == 0 && argc == 3) return UnloadWithReader(argv[2]);
  if (strcmp(mode, "unload-with-open-file") == 0 && argc == 4) {
    return UnloadWithOpenFile(argv[2], argv[3]);
  }
  if (strcmp(mode, "thread-after-unload") == 0 && argc == 3) return ThreadAfterUnload(argv[2]);
  fprintf(stderr, "usage: see the comment at the top of lifetime_probe.c\n");
  return 2;
}
