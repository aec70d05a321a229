/* Downloads a program image to a printer on a serial line or over UDP, showing progress:
 *   zorvane-firmware-update-demo PORT FILE
 * PORT is a serial port (COM3, /dev/ttyUSB0) or udp:ADDRESS:PORT. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zorvane/zorvane.h>

/* Redraws one line on a terminal; otherwise prints a line at every tenth of the way. */
static void show_progress(const char* operation, const char* progress, void* private_data) {
  int* last_tenth = private_data;
  const int done = strcmp(progress, "100.00%") == 0 || strcmp(progress, "Canceled") == 0;
  if (isatty(STDOUT_FILENO)) {
    printf("\r%s %s   %s", operation, progress, done ? "\n" : "");
  } else {
    const int tenth = (int)(atof(progress) / 10);
    if (tenth == *last_tenth && !done) return;
    *last_tenth = tenth;
    printf("%s %s\n", operation, progress);
  }
  fflush(stdout);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s PORT FILE\n", argv[0]);
    return 2;
  }
  char address[64];
  int udp_port = 0;
  RB_HANDLE printer = NULL;
  if (sscanf(argv[1], "udp:%63[^:]:%d", address, &udp_port) == 2) {
    printer = RB_Proto_OpenUdp("", 0, address, udp_port);
  } else {
    printer = RB_Proto_OpenCom(argv[1], 9600, 8, 0, 0);
  }
  if (printer == NULL) {
    fprintf(stderr, "cannot open %s\n", argv[1]);
    return 3;
  }
  RB_Proto_SetWorkEnabled(printer, 1);
  uint8_t identification[256] = {0};
  int32_t length = 0;
  if (RB_Proto_CommunicationTest(printer, 0xFF, 1000, 1000, sizeof identification - 1,
                                 identification, &length, 3)) {
    printf("printer: %.*s\n", (int)length, (const char*)identification);
  }
  int last_tenth = -1;
  const int ok = RB_Proto_UpdateProgramFromFile(printer, argv[2], NULL, show_progress, &last_tenth);
  printf("update %s\n", ok ? "succeeded" : "failed");
  RB_Port_Close(printer);
  return ok ? 0 : 1;
}
