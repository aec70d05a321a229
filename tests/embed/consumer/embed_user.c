/* A C program of a project that embeds zorvane: builds a receipt into a memory buffer, checks
 * its bytes, and checks that a failure says why. */
#include <stdio.h>
#include <string.h>
#include <zorvane/zorvane.h>

int main(void) {
  RB_HANDLE handle = RB_Port_OpenMemoryBuffer(8);
  if (handle == NULL) {
    printf("memory buffer did not open: %s\n", RB_Library_GetLastErrorText());
    return 1;
  }
  const uint8_t expected[] = {0x1B, 0x40, 0x1B, 0x61, 0x01, 'O', 'K'};
  if (RB_Pos_ResetPrinter(handle) != 1 || RB_Pos_SetAlignment(handle, 1) != 1 ||
      RB_Pos_PrintText(handle, "OK") != 1) {
    printf("a command failed: %s\n", RB_Library_GetLastErrorText());
    return 1;
  }
  if (RB_Port_GetMemoryBufferDataLength(handle) != (int32_t)sizeof expected ||
      memcmp(RB_Port_GetMemoryBufferDataPointer(handle), expected, sizeof expected) != 0) {
    printf("unexpected bytes in the memory buffer\n");
    return 1;
  }
  /* One byte is left: a two-byte command does not fit and says why. */
  if (RB_Pos_FullCutPaper(handle) != 0 || RB_Library_GetLastErrorText()[0] == '\0') {
    printf("a full memory buffer failed silently\n");
    return 1;
  }
  RB_Port_Close(handle);
  printf("embedded zorvane %s works\n", RB_Library_Version());
  return 0;
}
