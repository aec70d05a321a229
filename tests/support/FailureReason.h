// Checks that a failing export says why, with a code and a text (RB_Library_GetLastErrorCode,
// RB_Library_GetLastErrorText), for the tables of export calls.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "zorvane/zorvane.h"

// A call that failed (0) and left the expected RB_ERROR_* code and a reason as the thread's
// last failure: read both at once, before any other library call replaces them.
#define EXPECT_FAILS_WITH_REASON(call, expectedCode)                                          \
  do {                                                                                        \
    const int failedResult = (call);                                                          \
    const int failureCode = RB_Library_GetLastErrorCode();                                    \
    const std::string failureText = RB_Library_GetLastErrorText();                            \
    EXPECT_EQ(failedResult, 0) << #call;                                                      \
    EXPECT_FALSE(failureText.empty()) << #call << " failed without saying why";               \
    EXPECT_STREQ(RB_Library_GetErrorName(failureCode), RB_Library_GetErrorName(expectedCode)) \
        << #call << ": " << failureText;                                                      \
  } while (false)
