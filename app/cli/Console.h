// What the command line needs of the terminal or console it runs in.
#pragma once

// True when standard output is a terminal that redraws a line after a carriage return and
// clears the rest of it with ESC [ K: the progress line is then redrawn in place. On Windows a
// console qualifies once its processing of those sequences is switched on (Windows 10 on).
bool StdoutRedrawsLines();

// While it exists, standard input does not echo what is typed when it is a terminal (a
// console on Windows); the previous mode comes back when it goes.
class HiddenInput {
 public:
  HiddenInput();
  ~HiddenInput();
  HiddenInput(const HiddenInput&) = delete;
  HiddenInput& operator=(const HiddenInput&) = delete;
  bool Terminal() const { return terminal_; }

 private:
  struct Saved;  // the terminal settings or console mode to restore (per platform)
  bool terminal_ = false;
  Saved* saved_ = nullptr;
};
