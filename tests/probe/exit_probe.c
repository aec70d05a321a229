/* Calls exit(0) from inside an event handler, to show that the process then ends:
 *   zorvane-exit-probe opened     from the port-opened handler (an announcement thread)
 *   zorvane-exit-probe received   from the port-received handler (the port's reader thread)
 * Exits with 3 if the handler was never called within five seconds. */
#define _GNU_SOURCE
#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zorvane/zorvane.h>

static void ExitNow(RB_HANDLE handle, const char* name, void* user) {
  (void)handle;
  (void)name;
  (void)user;
  exit(0);
}

static void ExitOnData(RB_HANDLE handle, const uint8_t* data, int32_t count, void* user) {
  (void)handle;
  (void)data;
  (void)count;
  (void)user;
  exit(0);
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  if (strcmp(argv[1], "opened") == 0) {
    RB_Port_AddOnPortOpenedEvent(ExitNow, NULL);
    if (RB_Port_OpenFile("/dev/null") == NULL) return 4;
  } else if (strcmp(argv[1], "received") == 0) {
    int master = -1, slave = -1;
    char name[128];
    if (openpty(&master, &slave, name, NULL, NULL) != 0) return 4;
    RB_Port_AddOnPortReceivedEvent(ExitOnData, NULL);
    if (RB_Port_OpenCom(name, 9600, 8, 0, 0, 0, 0) == NULL) return 4;
    if (write(master, "x", 1) != 1) return 4;
  } else {
    return 2;
  }
  sleep(5);
  return 3;
}
