/* Opens a serial port through the public interface and prints the outcome on one line:
 * "opened", or "failed: <last-error text>". Tests run it as another user to see how a
 * permission failure is reported. */
#include <stdio.h>
#include <zorvane/zorvane.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: zorvane-open-probe DEVICE\n");
    return 2;
  }
  RB_HANDLE handle = RB_Port_OpenCom(argv[1], 9600, 8, 0, 0, 0, 0);
  if (handle == NULL) {
    printf("failed: %s\n", RB_Library_GetLastErrorText());
    return 1;
  }
  printf("opened\n");
  RB_Port_Close(handle);
  return 0;
}
