// The CPU time of an open serial port that receives nothing, on Windows (under Wine, through
// bench/idle_com_port_wine.sh): opens the port, stays idle, and prints the process's CPU time
// over the idle seconds. Only the public header, like a library user.
//
//   zorvane-bench-idle-com.exe PORT [SECONDS]
#include <windows.h>

#include <zorvane/zorvane.h>

#include <cstdio>
#include <cstdlib>

namespace {

// User plus kernel time of this process, in milliseconds.
double ProcessCpuMs() {
  FILETIME created, exited, kernel, user;
  if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  const auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                               t.dwLowDateTime) /
           10000.0;
  };
  return ms(kernel) + ms(user);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PORT [SECONDS]\n", argv[0]);
    return 2;
  }
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 5;
  RB_HANDLE handle = RB_Port_OpenCom(argv[1], 9600, 8, 0, 0, 0, 0);
  if (handle == nullptr) {
    std::fprintf(stderr, "cannot open %s: %s\n", argv[1], RB_Library_GetLastErrorText());
    return 1;
  }
  const double before = ProcessCpuMs();
  ::Sleep(static_cast<DWORD>(seconds) * 1000);
  const double after = ProcessCpuMs();
  RB_Port_Close(handle);
  std::printf("idle %s for %d s: %.0f ms CPU (%.2f%% of one core)\n", argv[1], seconds,
              after - before, (after - before) / (seconds * 10.0));
  return 0;
}
