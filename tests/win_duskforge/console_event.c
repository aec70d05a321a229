/* Sends a console control event to a program the way Windows does it: Windows starts a new
 * thread in the target process at kernelbase's CtrlRoutine, with the event as its argument, and
 * that thread runs the handlers the process registered with SetConsoleCtrlHandler. Starting that
 * thread ourselves reaches the same handlers without a console window to press keys in (a test
 * under Wine has none, and GenerateConsoleCtrlEvent delivers nothing there).
 *
 *   console_event.exe c|break MARKER PROGRAM [ARGS...]
 *
 * Starts PROGRAM with ARGS, passes its standard output through line by line, sends the event
 * once a line containing MARKER has appeared, then waits for PROGRAM to end (at most 30 s) and
 * ends with its exit code. Standard error is PROGRAM's own (inherited). Exit 200 when PROGRAM
 * could not be started, 201 when it ended before MARKER, 202 when the event could not be sent,
 * 203 when PROGRAM was still running 30 s after the event (it is ended then). */
#include <windows.h>

#include <stdio.h>
#include <string.h>

static int Fail(int code, const char* what) {
  fprintf(stderr, "console_event: %s (error %lu)\n", what, (unsigned long)GetLastError());
  return code;
}

/* Appends ARG to LINE quoted by the rules CommandLineToArgvW reads back. */
static void AppendArgument(char* line, size_t size, const char* arg) {
  size_t n = strlen(line);
  if (n + 2 < size && n > 0) line[n++] = ' ';
  if (n + 1 < size) line[n++] = '"';
  for (const char* p = arg; *p != '\0' && n + 4 < size; ++p) {
    size_t slashes = 0;
    while (p[slashes] == '\\')
      ++slashes;
    if (slashes > 0) {
      /* Backslashes are literal unless a quote or the closing quote follows them. */
      int before_quote = p[slashes] == '"' || p[slashes] == '\0';
      size_t count = before_quote ? slashes * 2 : slashes;
      for (size_t i = 0; i < count && n + 4 < size; ++i)
        line[n++] = '\\';
      p += slashes - 1;
      continue;
    }
    if (*p == '"') line[n++] = '\\';
    line[n++] = *p;
  }
  if (n + 1 < size) line[n++] = '"';
  line[n] = '\0';
}

int main(int argc, char** argv) {
  if (argc < 4 || (strcmp(argv[1], "c") != 0 && strcmp(argv[1], "break") != 0)) {
    fprintf(stderr, "usage: console_event c|break MARKER PROGRAM [ARGS...]\n");
    return 2;
  }
  const DWORD event = strcmp(argv[1], "c") == 0 ? CTRL_C_EVENT : CTRL_BREAK_EVENT;
  const char* marker = argv[2];

  static char command[32768];
  command[0] = '\0';
  for (int i = 3; i < argc; ++i)
    AppendArgument(command, sizeof command, argv[i]);

  SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
  HANDLE out_read = NULL, out_write = NULL;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0)) return Fail(200, "CreatePipe failed");
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out_write;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process;
  if (!CreateProcessA(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
    return Fail(200, "CreateProcess failed");
  }
  CloseHandle(out_write);

  /* Pass the output through; look for the marker at the start of the unread text of each line. */
  static char seen[65536];
  size_t seen_length = 0;
  int marker_seen = 0;
  char buffer[4096];
  DWORD got = 0;
  while (!marker_seen && ReadFile(out_read, buffer, sizeof buffer, &got, NULL) && got > 0) {
    fwrite(buffer, 1, got, stdout);
    fflush(stdout);
    if (seen_length + got >= sizeof seen) {
      /* Keep the tail only: a marker never spans more than one read's worth of text. */
      size_t keep = sizeof seen / 2;
      if (seen_length > keep) {
        memmove(seen, seen + seen_length - keep, keep);
        seen_length = keep;
      }
    }
    memcpy(seen + seen_length, buffer, got);
    seen_length += got;
    seen[seen_length] = '\0';
    marker_seen = strstr(seen, marker) != NULL;
  }
  if (!marker_seen) {
    WaitForSingleObject(process.hProcess, INFINITE);
    return Fail(201, "the program ended before its output showed the marker");
  }

  FARPROC routine = GetProcAddress(GetModuleHandleA("kernelbase.dll"), "CtrlRoutine");
  if (routine == NULL) return Fail(202, "kernelbase.dll has no CtrlRoutine");
  /* Function pointer to function pointer through memcpy: both have the same size here. */
  LPTHREAD_START_ROUTINE start;
  memcpy(&start, &routine, sizeof start);
  HANDLE thread =
      CreateRemoteThread(process.hProcess, NULL, 0, start, (LPVOID)(ULONG_PTR)event, 0, NULL);
  if (thread == NULL) return Fail(202, "CreateRemoteThread at CtrlRoutine failed");
  CloseHandle(thread);
  fprintf(stderr, "console_event: sent %s\n", event == CTRL_C_EVENT ? "Ctrl-C" : "Ctrl-Break");

  /* The rest of the output while the program ends: read only what is there, so that a program
     that does not end cannot keep this one waiting past the limit. */
  const DWORD limit = GetTickCount() + 30000;
  for (;;) {
    DWORD available = 0;
    while (PeekNamedPipe(out_read, NULL, 0, NULL, &available, NULL) && available > 0 &&
           ReadFile(out_read, buffer, available < sizeof buffer ? available : sizeof buffer, &got,
                    NULL) &&
           got > 0) {
      fwrite(buffer, 1, got, stdout);
    }
    fflush(stdout);
    if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
    if ((LONG)(GetTickCount() - limit) >= 0) {
      TerminateProcess(process.hProcess, 1);
      return Fail(203, "the program was still running 30 s after the event");
    }
  }
  /* What it wrote just before it ended. */
  while (ReadFile(out_read, buffer, sizeof buffer, &got, NULL) && got > 0) {
    fwrite(buffer, 1, got, stdout);
  }
  fflush(stdout);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  return (int)code;
}
