/* A plain C11 user of the installed library: memory buffer and file ports, events, close. */
#define _POSIX_C_SOURCE 200809L
#include <stdatomic.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <zorvane/zorvane.h>

/* Atomic because the callback adds to it on another thread while main polls it. */
static atomic_int opened_events;
static int written_bytes;

static void on_opened(RB_HANDLE handle, const char* name, void* user_data) {
  (void)handle;
  (void)name;
  (void)user_data;
  atomic_fetch_add(&opened_events, 1); /* runs on the announcing thread */
}

/* user_data is the address given at registration, here written_bytes, so the writes of both ports
   add up in one counter. */
static void on_written(RB_HANDLE handle, const uint8_t* data, int32_t count, void* user_data) {
  (void)handle;
  (void)data;
  *(int*)user_data += count;
}

/* Polls every 10 ms for up to 500 rounds, about 5 seconds. Exactly one event is accepted, although
   two ports have been opened by the time it is called. */
static int wait_for_opened_event(void) {
  const struct timespec step = {0, 10 * 1000 * 1000};
  for (int i = 0; i < 500 && atomic_load(&opened_events) == 0; i++)
    nanosleep(&step, NULL);
  return atomic_load(&opened_events) == 1;
}

static int fail(const char* what) {
  fprintf(stderr, "c_user: %s\n", what);
  return 1;
}

int main(int argc, char** argv) {
  /* ESC, @, five letters and a newline make the 8 bytes used below; sizeof would also count the
     terminating zero. */
  static const char receipt[] = "\x1b@Hello\n";
  if (argc != 2) return fail("usage: c_user FILE");
  if (!RB_Port_AddOnPortOpenedEvent(on_opened, NULL)) return fail("add opened");
  if (!RB_Port_AddOnPortWrittenEvent(on_written, &written_bytes)) return fail("add written");

  RB_HANDLE memory = RB_Port_OpenMemoryBuffer(64);
  if (memory == NULL) return fail("open memory");
  if (RB_Port_Write(memory, receipt, 8, 1000) != 8) return fail("write memory");
  if (RB_Port_GetMemoryBufferDataLength(memory) != 8) return fail("length");
  if (memcmp(RB_Port_GetMemoryBufferDataPointer(memory), receipt, 8) != 0) return fail("data");
  if (RB_Port_Close(memory) != 1) return fail("close memory");

  RB_HANDLE file = RB_Port_OpenFile(argv[1]);
  if (file == NULL) return fail("open file");
  if (!wait_for_opened_event()) return fail("opened event");
  if (RB_Port_Write(file, receipt, 8, 1000) != 8) return fail("write file");
  if (RB_Port_Close(file) != 1) return fail("close file");

  FILE* in = fopen(argv[1], "rb");
  /* Larger than the 8 bytes expected, so surplus data in the file shows up in n. */
  char back[16] = {0};
  /* A file that cannot be opened gives n = 0 and fails in the same check. */
  size_t n = in ? fread(back, 1, sizeof back, in) : 0;
  if (in) fclose(in);
  if (n != 8 || memcmp(back, receipt, 8) != 0) return fail("file contents");

  /* One write of 8 bytes on each of the two ports. */
  if (written_bytes != 16) return fail("written events");
  RB_Port_RemoveOnPortOpenedEvent(on_opened);
  RB_Port_RemoveOnPortWrittenEvent(on_written);
  printf("c_user OK\n");
  return 0;
}
