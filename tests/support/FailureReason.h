// Checks that a failing export says why (RB_Library_GetLastErrorText) for the tables of export
// calls.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "zorvane/zorvane.h"

// A call that failed (0) and left the reason in the thread's last-error text: read it at once,
// before any other library call replaces it.
#define EXPECT_FAILS_WITH_REASON(call)                                          \
  do {                                                                          \
    const int failedResult = (call);                                            \
    const std::string failureText = RB_Library_GetLastErrorText();              \
    EXPECT_EQ(failedResult, 0) << #call;                                        \
    EXPECT_FALSE(failureText.empty()) << #call << " failed without saying why"; \
  } while (false)
