/* Network printers through the public interface:
 *   zorvane-network-demo print HOST PORT     print a short receipt over TCP
 *   zorvane-network-demo send HOST PORT FILE send a file's bytes as they are over TCP
 *   zorvane-network-demo discover MS         list the printers that answer within MS ms
 * Discovery broadcasts on every local network: run it only where that is meant to happen. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zorvane/zorvane.h>

static int Print(const char* host, int port) {
  RB_HANDLE h = RB_Port_OpenTcp(NULL, host, port, 3000, 0);
  if (h == NULL) {
    fprintf(stderr, "cannot reach %s:%d: %s\n", host, port, RB_Library_GetLastErrorText());
    return 1;
  }
  int ok = RB_Pos_ResetPrinter(h) && RB_Pos_SetAlignment(h, 1) &&
           RB_Pos_PrintText(h, "ZORVANE CAFE\nTABLE 4\n") &&
           RB_Pos_PrintBarcode_Code128Auto(h, "ORDER-20240117") && RB_Pos_FeedLine(h, 3) &&
           RB_Pos_FullCutPaper(h);
  if (!ok) fprintf(stderr, "printing failed: %s\n", RB_Library_GetLastErrorText());
  RB_Port_Close(h);
  if (ok) printf("printed a receipt to %s:%d over TCP\n", host, port);
  return ok ? 0 : 1;
}

static int Send(const char* host, int port, const char* path) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) {
    perror(path);
    return 1;
  }
  RB_HANDLE h = RB_Port_OpenTcp(NULL, host, port, 3000, 0);
  if (h == NULL) {
    fprintf(stderr, "cannot reach %s:%d: %s\n", host, port, RB_Library_GetLastErrorText());
    fclose(file);
    return 1;
  }
  static char chunk[65536];
  size_t n;
  long total = 0;
  int ok = 1;
  while (ok && (n = fread(chunk, 1, sizeof chunk, file)) > 0) {
    ok = RB_Port_Write(h, chunk, (int32_t)n, 10000) == (int32_t)n;
    total += ok ? (long)n : 0;
  }
  if (!ok) fprintf(stderr, "sending failed: %s\n", RB_Library_GetLastErrorText());
  fclose(file);
  RB_Port_Close(h);
  if (ok) printf("sent %ld bytes to %s:%d\n", total, host, port);
  return ok ? 0 : 1;
}

static void OnFound(const char* local, const char* mac, const char* address, const char* name,
                    void* data) {
  (void)data;
  printf("found %s at %s named \"%s\" (asked from %s)\n", mac, address, name, local);
  fflush(stdout);
}

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "print") == 0) return Print(argv[2], atoi(argv[3]));
  if (argc == 5 && strcmp(argv[1], "send") == 0) return Send(argv[2], atoi(argv[3]), argv[4]);
  if (argc == 3 && strcmp(argv[1], "discover") == 0) {
    RB_Port_EnumNetPrinter((uint32_t)atoi(argv[2]), NULL, OnFound, NULL);
    return 0;
  }
  fprintf(stderr,
          "usage: zorvane-network-demo print HOST PORT | send HOST PORT FILE | discover MS\n");
  return 2;
}
