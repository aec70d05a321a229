/**
 * zorvane: communication with thermal receipt and label printers.
 *
 * A flat C interface. Open a port with one of the RB_Port_Open* (or RB_Proto_Open*) functions,
 * pass the returned handle to every further call, and close it with RB_Port_Close.
 *
 * Conventions shared by every function below:
 *   - A null or unknown (already closed) handle makes a function return its failure value
 *     without doing anything.
 *   - Boolean results are 1 (true) and 0 (false).
 *   - Narrow strings are zero-terminated UTF-8; UTF-16 arguments are const char16_t *.
 *   - Time-outs are unsigned milliseconds; lengths and counts are signed 32-bit values, and a
 *     negative length fails.
 *   - Any thread may call any function. No function throws.
 *   - When a call fails, RB_Library_GetLastErrorText says why.
 *
 * Threads:
 *   - Calls on different handles never wait for each other.
 *   - On one handle, command functions (RB_Pos_*, RB_BlackMark_*, RB_Settings_*, RB_Port_Write)
 *     may run on several threads at once: each command goes out with one write and is never
 *     mixed into another, but the order of commands from different threads is not defined.
 *   - RB_Port_Read, RB_Port_ReadUntilByte and the functions that read answers take bytes from
 *     the same input ring: run one of them at a time per handle.
 *   - These discard the received bytes not yet read before they start: RB_Port_SkipAvailable,
 *     RB_Pos_QueryRTStatus, RB_Pos_QueryPrintResult and RB_Proto_StopAtBootBySenda. Every
 *     RB_Proto_* exchange and operation empties the handle's queue of firmware replies when it
 *     starts: run one firmware operation at a time per handle. RB_Proto_SetWorkEnabled(h, 0)
 *     from another thread stops one that runs.
 *   - RB_Port_Close may be called while other calls run on the same handle; they end with
 *     their failure value.
 *   - Event handlers run without any lock of the library held. A handler may call any
 *     function: write, close its own or another handle, add or remove handlers (also itself).
 *     Received, written and printer events of one port run on that port's threads, so a slow
 *     handler delays only that port's later events. Once a Remove function returns, the
 *     removed handler is not running and is not called again, with two exceptions where
 *     waiting would never end: the thread that removed itself is still in its call, and when
 *     handlers remove each other from two threads (each removal waiting for the other's call),
 *     the removals return at once and the calls they interrupted finish afterwards. A handler
 *     should not wait for another thread's Remove.
 *   - A handler must not let a C++ exception escape; if one does, the library reports it on
 *     its debug channel (ZORVANE_DEBUG=1), drops it and goes on with the next handler.
 *   - RB_Port_Close returns once the port-closed event of its handle has been raised (its
 *     handlers run on a thread of their own) and that thread has ended: a port-closed handler
 *     must not wait for a thread that is inside RB_Port_Close. A program may return from main
 *     (or call exit) at any time, also while the library still announces an open.
 *   - Unloading the library at run time (FreeLibrary, dlclose) never waits and never unmaps
 *     code a thread still runs: on Windows each of the library's threads keeps the DLL loaded
 *     until it has ended (so a handle left open, whose reader runs, keeps it loaded; one
 *     without a reader is said on the debug channel at the unload); on Linux the library stays
 *     mapped once loaded. A thread of the program that called into the library may end before
 *     or after the unload.
 *
 * @file zorvane.h
 * The whole C interface of libzorvane.
 */
#ifndef ZORVANE_ZORVANE_H
#define ZORVANE_ZORVANE_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

/* The version of this header. RB_Library_Version gives the library's own version text, whose
 * first three numbers are these. RB_API_VERSION grows whenever the interface gains something
 * (a function, a constant); compare against it to use what a newer header adds:
 *   #if defined(RB_API_VERSION) && RB_API_VERSION >= 0x01000701 ... #endif */
#define RB_VERSION_MAJOR 1
#define RB_VERSION_MINOR 0
#define RB_VERSION_PATCH 7
#define RB_API_VERSION 0x01000701L

/* RB_API marks the library's exports; RB_CALL is their calling convention, the platform's C
 * convention, written out so that a program compiled with another default still calls them
 * (and its callbacks) correctly on 32-bit Windows. */
#if defined(_WIN32)
#if defined(ZORVANE_BUILDING_LIBRARY)
#define RB_API __declspec(dllexport)
#else
#define RB_API
#endif
#define RB_CALL __cdecl
#else
#if defined(ZORVANE_BUILDING_LIBRARY)
#define RB_API __attribute__((visibility("default")))
#else
#define RB_API
#endif
#define RB_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** An open port. Opaque; values of closed handles are never given out again. */
typedef struct RB_PortHandle_* RB_HANDLE;

/* ---------------------------------------------------------------------------------------------
 * Library
 * ------------------------------------------------------------------------------------------- */

/** The library's version text, "1.0.7.20210716.01". Static storage: do not free or change.
 * @return the version text (static storage)
 */
RB_API const char* RB_CALL RB_Library_Version(void);

/** Kept for callers written against it; has no effect. Diagnostics are switched on by setting
 * the environment variable ZORVANE_DEBUG=1 (lines go to stderr), or received by a program
 * through RB_Library_SetDebugHandler.
 * @param enabled the caller's setting (ignored)
 */
RB_API void RB_CALL RB_Logger_SetDebugEnabled(int enabled);

/** Kept for callers written against it; has no effect. The library writes no log file.
 * @param enabled the caller's setting (ignored)
 */
RB_API void RB_CALL RB_Logger_SetLogToFile(int enabled);

/** Why the last library call made on this thread failed, as one line of text, for example
 * "open /dev/ttyUSB0: EACCES Permission denied", "flock /dev/ttyS0: EBUSY Device or resource
 * busy" or "unknown or closed handle". Every other library call empties it when it starts, so
 * it is "" after a call that succeeded (and on a thread that never called the library).
 * Per-thread static storage: valid until this thread's next library call; do not free it.
 * Failures on the library's own threads (a port's reader finding the device gone) are on the
 * diagnostic channel (ZORVANE_DEBUG=1) only.
 * @return the failure text, "" after a call that succeeded
 */
RB_API const char* RB_CALL RB_Library_GetLastErrorText(void);

/** Receives one line of the library's diagnostic channel (it ends in its own line end, "\n" or
 * "\r\n"), with the user data given when the handler was set. Called on whichever thread
 * made the line, possibly on several at once; the text is valid only during the call. It may
 * call the library. It must not throw: a C++ exception that leaves it drops the line. */
typedef void(RB_CALL* RB_DebugHandler)(const char* line, void* user_data);

/** Sends the diagnostic channel to `handler` instead of its default (silent, or stderr with
 * ZORVANE_DEBUG=1): every line goes to the handler, whatever ZORVANE_DEBUG says. A null
 * handler restores the default. Once this returns, the previous handler is not running and is
 * not called again (unless it is the caller: a handler that replaces itself finishes its own
 * call). Returns 1; 0 when memory runs out (the previous handler stays).
 * @param handler receives every diagnostic line; null restores the default
 * @param user_data passed to the handler with every line
 * @return 1; 0 when memory runs out
 */
RB_API int RB_CALL RB_Library_SetDebugHandler(RB_DebugHandler handler, void* user_data);

/* Failure codes: what kind of failure the last library call on this thread met. The numbers
 * are stable and the same on every platform (Windows' error numbers and errno values are
 * sorted into them); new codes may be added, so treat an unknown one as RB_ERROR_INTERNAL. */
#define RB_ERROR_NONE 0         /* the last call succeeded */
#define RB_ERROR_BAD_ARGUMENT 1 /* an argument was refused before anything was done */
#define RB_ERROR_BAD_HANDLE 2   /* null, never valid, or closed by RB_Port_Close */
#define RB_ERROR_CONNECTION_LOST                                                             \
  3                                  /* the port closed by itself (device gone, peer closed, \
                                        read failed): open a new handle to go on */
#define RB_ERROR_TIMEOUT 4           /* a write or a connection attempt ran out of time */
#define RB_ERROR_WRITE_FAILED 5      /* the port refused a write or took only part of it */
#define RB_ERROR_NOT_SUPPORTED 6     /* not possible on this port, platform or build */
#define RB_ERROR_NO_ANSWER 7         /* the printer did not answer in time */
#define RB_ERROR_BAD_REPLY 8         /* the printer answered, but not as expected */
#define RB_ERROR_CONVERSION_FAILED 9 /* a text or image cannot be converted for the printer */
#define RB_ERROR_OUT_OF_MEMORY 10
#define RB_ERROR_OS 11            /* another failure of the system: see the OS error */
#define RB_ERROR_NOT_FOUND 12     /* no such device, file or host */
#define RB_ERROR_ACCESS_DENIED 13 /* the system denied access to the device or file */
#define RB_ERROR_BUSY 14          /* another program holds the device */
#define RB_ERROR_CONNECTION_REFUSED 15
#define RB_ERROR_CANCELLED 16 /* cancelled by the caller (flag, work-enabled flag) */
#define RB_ERROR_BAD_DATA                                  \
  17 /* data that cannot be used: not an image, truncated, \
        too large, an empty file */
#define RB_ERROR_PORT_CLOSED                                                                    \
  18                                  /* the port is closed (also by RB_Port_Close from another \
                                         thread during the call) */
#define RB_ERROR_LIMIT_REACHED 19     /* a fixed limit of the library, such as 100 open handles */
#define RB_ERROR_INTERNAL 20          /* a fault of the library itself */
#define RB_ERROR_PRINTER_NOT_READY 21 /* the printer reports that it is off-line or in error */

/** The RB_ERROR_* code of the last library call made on this thread; RB_ERROR_NONE after a call
 * that succeeded. Set together with the text of RB_Library_GetLastErrorText.
 * @return an RB_ERROR_* code
 */
RB_API int RB_CALL RB_Library_GetLastErrorCode(void);

/** The system's own number behind the last failure on this thread: errno on Linux, the
 * GetLastError or WSAGetLastError value on Windows; 0 when the failure was not the system's.
 * @return the system's error number, or 0
 */
RB_API int RB_CALL RB_Library_GetLastOsError(void);

/** The name of an RB_ERROR_* code as written above ("RB_ERROR_TIMEOUT"), or "RB_ERROR_UNKNOWN".
 * Static storage. Does not change the last failure.
 * @param code an RB_ERROR_* code
 * @return the name (static storage)
 */
RB_API const char* RB_CALL RB_Library_GetErrorName(int code);

/* ---------------------------------------------------------------------------------------------
 * Port events
 *
 * Eight process-wide handler lists. A handler is added at most once per list and is called
 * with the event's arguments followed by the user data given when it was added; handlers run
 * in the order they were added. Once Remove returns, the removed handler is not running and is
 * not called again (for the two exceptions see Threads above). Handlers run without a lock of
 * the library held and may call any function.
 * ------------------------------------------------------------------------------------------- */

/** Raised on a short-lived thread of its own after an RB_Port_Open* function succeeded. */
typedef void(RB_CALL* RB_OnPortOpenedEvent)(RB_HANDLE handle, const char* name, void* user_data);
/** Raised on a short-lived thread of its own after an RB_Port_Open* function failed; the handle
 * is always null. */
typedef void(RB_CALL* RB_OnPortOpenFailedEvent)(RB_HANDLE handle, const char* name,
                                                void* user_data);
/** Raised on a short-lived thread of its own when a port opened by RB_Port_Open* closes, by
 * RB_Port_Close or because the connection was lost. The handle is an identifier only: it may
 * already be closed when the handler runs. */
typedef void(RB_CALL* RB_OnPortClosedEvent)(RB_HANDLE handle, void* user_data);
/** Raised on the port's reader thread with every chunk received, status reports included. */
typedef void(RB_CALL* RB_OnPortReceivedEvent)(RB_HANDLE handle, const uint8_t* data, int32_t count,
                                              void* user_data);
/** Raised on the writing thread after data was written to the port (count = bytes accepted). */
typedef void(RB_CALL* RB_OnPortWrittenEvent)(RB_HANDLE handle, const uint8_t* data, int32_t count,
                                             void* user_data);
/** Raised on the reader thread for every status report that carries the error or info status
 * (in status-report mode about once a second), whether or not the values changed: compare
 * with the values of the previous call to see a change. */
typedef void(RB_CALL* RB_OnPrinterStatusEvent)(RB_HANDLE handle, uint64_t error_status,
                                               uint64_t info_status, void* user_data);
/** Raised on the reader thread when the printer reports how many bytes it received. */
typedef void(RB_CALL* RB_OnPrinterReceivedEvent)(RB_HANDLE handle, uint32_t received_count,
                                                 void* user_data);
/** Raised on the reader thread when the printer reports how many bytes it printed. */
typedef void(RB_CALL* RB_OnPrinterPrintedEvent)(RB_HANDLE handle, uint32_t printed_count,
                                                void* user_data);

/** Add: 1 if the handler was appended; 0 for a null handler or one already in the list (its
 * user data then stays as it was). Remove: 1 if the handler was found and removed, else 0.
 * @param handler the handler function
 * @param user_data passed to the handler with every call
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Port_AddOnPortOpenedEvent(RB_OnPortOpenedEvent handler, void* user_data);
/** Described with RB_Port_AddOnPortOpenedEvent above.
 * @param handler the handler function
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Port_RemoveOnPortOpenedEvent(RB_OnPortOpenedEvent handler);
/** Described with RB_Port_AddOnPortOpenedEvent above.
 * @param handler the handler function
 * @param user_data passed to the handler with every call
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Port_AddOnPortOpenFailedEvent(RB_OnPortOpenFailedEvent handler,
                                                    void* user_data);
/** Described with RB_Port_AddOnPortOpenedEvent above.
 * @param handler the handler function
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Port_RemoveOnPortOpenFailedEvent(RB_OnPortOpenFailedEvent handler);
/** Described with RB_Port_AddOnPortOpenedEvent above.
 * @param handler the handler function
 * @param user_data passed to the handler with every call
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Port_AddOnPortClosedEvent(RB_OnPortClosedEvent handler, void* user_data);
/** Described with RB_Port_AddOnPortOpenedEvent above.
 * @param handler the handler function
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Port_RemoveOnPortClosedEvent(RB_OnPortClosedEvent handler);
/** Described with RB_Port_AddOnPortOpenedEvent above.
 * @param handler the handler function
 * @param user_data passed to the handler with every call
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Port_AddOnPortReceivedEvent(RB_OnPortReceivedEvent handler, void* user_data);
/** Described with RB_Port_AddOnPortOpenedEvent above.
 * @param handler the handler function
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Port_RemoveOnPortReceivedEvent(RB_OnPortReceivedEvent handler);
/** Described with RB_Port_AddOnPortOpenedEvent above.
 * @param handler the handler function
 * @param user_data passed to the handler with every call
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Port_AddOnPortWrittenEvent(RB_OnPortWrittenEvent handler, void* user_data);
/** Described with RB_Port_AddOnPortOpenedEvent above.
 * @param handler the handler function
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Port_RemoveOnPortWrittenEvent(RB_OnPortWrittenEvent handler);
/** Described with RB_Port_AddOnPortOpenedEvent above.
 * @param handler the handler function
 * @param user_data passed to the handler with every call
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Printer_AddOnPrinterStatusEvent(RB_OnPrinterStatusEvent handler,
                                                      void* user_data);
/** Described with RB_Port_AddOnPortOpenedEvent above.
 * @param handler the handler function
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Printer_RemoveOnPrinterStatusEvent(RB_OnPrinterStatusEvent handler);
/** Described with RB_Port_AddOnPortOpenedEvent above.
 * @param handler the handler function
 * @param user_data passed to the handler with every call
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Printer_AddOnPrinterReceivedEvent(RB_OnPrinterReceivedEvent handler,
                                                        void* user_data);
/** Described with RB_Port_AddOnPortOpenedEvent above.
 * @param handler the handler function
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Printer_RemoveOnPrinterReceivedEvent(RB_OnPrinterReceivedEvent handler);
/** Described with RB_Port_AddOnPortOpenedEvent above.
 * @param handler the handler function
 * @param user_data passed to the handler with every call
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Printer_AddOnPrinterPrintedEvent(RB_OnPrinterPrintedEvent handler,
                                                       void* user_data);
/** Described with RB_Port_AddOnPortOpenedEvent above.
 * @param handler the handler function
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Printer_RemoveOnPrinterPrintedEvent(RB_OnPrinterPrintedEvent handler);

/* ---------------------------------------------------------------------------------------------
 * Opening and closing ports
 *
 * At most 100 handles are open at the same time. Every RB_Port_Open* function except
 * RB_Port_OpenMemoryBuffer announces its result through the port-opened or port-open-failed
 * event and, when the port later closes for any reason, raises the port-closed event and
 * releases the handle by itself.
 *
 * Write time-out: the receipt and label commands (RB_Pos_*, RB_Page_*, RB_Label_*,
 * RB_BlackMark_*) of a newly opened handle wait up to one hour for a printer that stops
 * reading, blocking the calling thread that long. A point-of-sale program should set its own
 * limit right after opening: RB_Port_SetDefaultWriteTimeout(handle, 5000).
 * ------------------------------------------------------------------------------------------- */

/** Opens a write-only port that collects everything written in a buffer of `capacity` bytes.
 * Returns the handle, or null for a capacity below 1 or when memory runs out. Raises no open
 * events. A write that does not fit entirely in the remaining space fails and writes nothing.
 * @param capacity the buffer size in bytes (1 or more)
 * @return the handle, or null on failure (the failure code and text say why)
 */
RB_API RB_HANDLE RB_CALL RB_Port_OpenMemoryBuffer(int32_t capacity);

/** Opens a write-only port on the file `path`, created if missing, otherwise appended to (the
 * file port always appends; it never truncates). Every write reaches the file before it
 * returns: a write the file refuses (a full disk, /dev/full) fails with -1 and a command
 * export returns 0. Returns the handle or null.
 * @param path the file path (UTF-8)
 * @return the handle, or null on failure (the failure code and text say why)
 */
RB_API RB_HANDLE RB_CALL RB_Port_OpenFile(const char* path);

/** Closes the port and releases the handle. Returns 1, or 0 for a null, unknown or already
 * closed handle, and 0 (the handle released all the same) when the port knows that written
 * bytes never reached the printer: a TCP printer that reset the connection or left bytes in
 * the send queue at the close. The handle value must not be used afterwards.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Port_Close(RB_HANDLE handle);

/** 1 if the handle's port is open, else 0.
 * @param handle the port handle
 * @return 1 if the port is open, else 0
 */
RB_API int RB_CALL RB_Port_IsOpened(RB_HANDLE handle);

/** 1 if the connection is considered alive: the port is open and, in status-report mode, a
 * status report arrived within the last 6 seconds. Else 0.
 * @param handle the port handle
 * @return 1 if the connection is considered alive, else 0
 */
RB_API int RB_CALL RB_Port_IsConnectionValid(RB_HANDLE handle);

/* ---------------------------------------------------------------------------------------------
 * Serial and parallel ports
 *
 * Port names are device paths. A serial name gets the prefix "/dev/" ("ttyUSB0" opens
 * /dev/ttyUSB0); an absolute path, or one starting with "./" or "../", is opened as it is; a
 * parallel name is used exactly as given. Both ports are opened for this process alone. When the
 * device goes away (an adapter unplugged), the handle closes by itself as described above.
 *
 * On Windows a port name is Windows' name of the device: "COM3", "LPT1", or the same with the
 * device prefix, "\\.\COM10" (in C source "\\\\.\\COM10"). A serial name without the prefix
 * gets it, so "COM10" opens COM10 too (Windows itself needs the prefix from COM10 on); a
 * parallel name is used as given ("LPT1" and "\\.\LPT1" both work). The listings below give
 * the names that the Ports device class shows ("COM3", "LPT1").
 * ------------------------------------------------------------------------------------------- */

/* Values of the status_report_mode argument of the serial, TCP and USB opens. */
#define RB_STATUS_REPORTS_OFF 0
#define RB_STATUS_REPORTS_ON 1

/* Serial parity codes. */
#define RB_COM_PARITY_NONE 0
#define RB_COM_PARITY_ODD 1
#define RB_COM_PARITY_EVEN 2
#define RB_COM_PARITY_MARK 3
#define RB_COM_PARITY_SPACE 4
/* Serial stop-bit codes. One and a half stop bits are sent as two on Linux. */
#define RB_COM_STOPBITS_ONE 0
#define RB_COM_STOPBITS_ONE_AND_HALF 1
#define RB_COM_STOPBITS_TWO 2
/* Serial flow-control codes (they pace the output only). DSR pacing does not exist on Linux:
 * opening with it fails. */
#define RB_COM_FLOW_NONE 0
#define RB_COM_FLOW_XONXOFF 1
#define RB_COM_FLOW_CTS 2
#define RB_COM_FLOW_DSR 3

/** Opens the serial port `name` in raw mode: `baudrate` bits per second (any rate the device
 * accepts), `data_bits` 5 to 8 (4 fails; other values mean 8), parity, stop bits and flow
 * control by the codes above (other values mean none, one and none). A port that is busy or
 * not ready is tried three times, 500 ms apart, so that failure takes about 1.5 s; a port
 * that is missing, is not a terminal or may not be opened by this user fails at once. With
 * `status_report_mode` non-zero the printer is expected to send status reports and the port
 * runs without flow control. Returns the handle or null.
 * @param name the port name
 * @param baudrate the line rate in bits per second
 * @param data_bits data bits, 5 to 8
 * @param parity an RB_COM_PARITY_* code
 * @param stop_bits an RB_COM_STOPBITS_* code
 * @param flow_control an RB_COM_FLOW_* code
 * @param status_report_mode RB_STATUS_REPORTS_ON when the printer sends status reports, else
 * RB_STATUS_REPORTS_OFF
 * @return the handle, or null on failure (the failure code and text say why)
 */
RB_API RB_HANDLE RB_CALL RB_Port_OpenCom(const char* name, int32_t baudrate, int32_t data_bits,
                                         int32_t parity, int32_t stop_bits, int32_t flow_control,
                                         int32_t status_report_mode);

/** Opens the parallel printer port `name` (for example "/dev/lp0") for writing; one attempt.
 * Nothing is ever read from it. Returns the handle or null.
 * @param name the port name
 * @return the handle, or null on failure (the failure code and text say why)
 */
RB_API RB_HANDLE RB_CALL RB_Port_OpenLpt(const char* name);

/** Changes the baud rate of a serial handle and nothing else. Returns 1, or 0 when the handle
 * is not a serial one or the device refuses the rate.
 * @param handle the port handle
 * @param baudrate the line rate in bits per second
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Port_SetComBaudrate(RB_HANDLE handle, int32_t baudrate);

/** Lists the serial ports present as device paths ("/dev/ttyS0", "/dev/ttyUSB0"), in name
 * order. `name_list` (`list_size` bytes; may be null when the size is 0) receives names that
 * fit, each followed by a zero byte, and one more zero byte after the last. A name is written
 * only when more than its length + 1 bytes remain; one that does not fit is skipped and a
 * shorter later one may still be written. The size the whole list needs (the sum of
 * length + 2 over all names) is stored through `needed_size` when it is not null. Returns the
 * number of names written; when it is 0 the buffer is not touched.
 * @param name_list receives the names (may be null when list_size is 0)
 * @param list_size the size of name_list in bytes
 * @param needed_size receives the size the whole list needs (may be null)
 * @return the number of names written
 */
RB_API int32_t RB_CALL RB_Port_EnumCom(char* name_list, int32_t list_size, int32_t* needed_size);

/** The same for the parallel printer ports ("/dev/lp0").
 * @param name_list receives the names (may be null when list_size is 0)
 * @param list_size the size of name_list in bytes
 * @param needed_size receives the size the whole list needs (may be null)
 * @return the number of names written
 */
RB_API int32_t RB_CALL RB_Port_EnumLpt(char* name_list, int32_t list_size, int32_t* needed_size);

/* ---------------------------------------------------------------------------------------------
 * Raw reading and writing
 * ------------------------------------------------------------------------------------------- */

/** Writes `length` bytes, waiting at most `timeout` ms; with 0 it takes what the port accepts at
 * once and does not wait. Returns the number of bytes the port accepted (which may be short),
 * or -1 (closed or failed port, bad arguments).
 * @param handle the port handle
 * @param data the bytes
 * @param length the number of bytes to write
 * @param timeout how long to wait in milliseconds (0: take what the port accepts at once)
 * @return the number of bytes the port accepted, or -1
 */
RB_API int32_t RB_CALL RB_Port_Write(RB_HANDLE handle, const void* data, int32_t length,
                                     uint32_t timeout);

/** Copies up to `length` received bytes into `buffer`, waiting at most `timeout` ms for them.
 * Returns the number copied (0 when nothing arrived in time), or -1. Ports that only write
 * (memory, file, parallel) never deliver anything.
 * @param handle the port handle
 * @param buffer receives the bytes
 * @param length the most bytes to copy
 * @param timeout time-out in milliseconds
 * @return the number of bytes copied, or -1
 */
RB_API int32_t RB_CALL RB_Port_Read(RB_HANDLE handle, void* buffer, int32_t length,
                                    uint32_t timeout);

/** Like RB_Port_Read, and also stops right after copying a byte equal to `stop_byte` (which is
 * counted).
 * @param handle the port handle
 * @param buffer receives the bytes
 * @param length the most bytes to copy
 * @param timeout time-out in milliseconds
 * @param stop_byte the byte after which reading stops
 * @return the number of bytes copied, or -1
 */
RB_API int32_t RB_CALL RB_Port_ReadUntilByte(RB_HANDLE handle, void* buffer, int32_t length,
                                             uint32_t timeout, uint8_t stop_byte);

/** The number of received bytes waiting to be read, or -1.
 * @param handle the port handle
 * @return the number of bytes waiting, or -1
 */
RB_API int32_t RB_CALL RB_Port_Available(RB_HANDLE handle);

/** Discards the received bytes waiting to be read. Returns 1, or 0 for a bad handle.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Port_SkipAvailable(RB_HANDLE handle);

/** Sets the write time-out of the receipt, page, label and black-mark commands, in ms. After
 * opening it is one hour (3600000 ms): a printer that stops reading keeps the caller's thread
 * in a command for that long. Returns 1, or 0 for a bad handle.
 * @param handle the port handle
 * @param timeout the write time-out in milliseconds
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Port_SetDefaultWriteTimeout(RB_HANDLE handle, uint32_t timeout);

/* ---------------------------------------------------------------------------------------------
 * Memory buffer
 * ------------------------------------------------------------------------------------------- */

/** The number of bytes collected by a memory-buffer handle; 0 for any other handle.
 * @param handle the port handle
 * @return the number of bytes collected; 0 for other handles
 */
RB_API int32_t RB_CALL RB_Port_GetMemoryBufferDataLength(RB_HANDLE handle);

/** The collected bytes of a memory-buffer handle (read at most the data length), valid until
 * the handle is closed; do not free it. Null for any other handle.
 * @param handle the port handle
 * @return the collected bytes; null for other handles
 */
RB_API const uint8_t* RB_CALL RB_Port_GetMemoryBufferDataPointer(RB_HANDLE handle);

/** Forgets the collected bytes of a memory-buffer handle (the capacity stays). Returns 1, or 0
 * for any other handle.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Port_ClearMemoryBufferData(RB_HANDLE handle);

/* ---------------------------------------------------------------------------------------------
 * Printer status
 *
 * A printer in status-report mode (the status_report_mode argument of the serial and TCP
 * opens) sends status packets by itself; the library takes them out of the received bytes
 * (RB_Port_Read never sees them), keeps the latest values and raises the printer events.
 * Values are 0 until the printer reported them; times are milliseconds since 1970-01-01 UTC.
 * Out-parameters may be null. All return 0 for a bad handle.
 * ------------------------------------------------------------------------------------------- */

/** Error status (bits 0-23 from the printer), info status (bits 0-7) and the time of the last
 * status report. Returns 1.
 * @param handle the port handle
 * @param error_status receives the error status (may be null)
 * @param info_status receives the info status (may be null)
 * @param status_time receives the time of the last status report (may be null)
 * @return 1; 0 for a bad handle
 */
RB_API int RB_CALL RB_Printer_GetPrinterStatusInfo(RB_HANDLE handle, uint64_t* error_status,
                                                   uint64_t* info_status, uint64_t* status_time);

/** The number of bytes the printer reported having received, and when. Returns 1.
 * @param handle the port handle
 * @param received_count receives the count (may be null)
 * @param received_time receives the time (may be null)
 * @return 1; 0 for a bad handle
 */
RB_API int RB_CALL RB_Printer_GetPrinterReceivedInfo(RB_HANDLE handle, uint32_t* received_count,
                                                     uint64_t* received_time);

/** The number of bytes the printer reported having printed, and when. Returns 1.
 * @param handle the port handle
 * @param printed_count receives the count (may be null)
 * @param printed_time receives the time (may be null)
 * @return 1; 0 for a bad handle
 */
RB_API int RB_CALL RB_Printer_GetPrinterPrintedInfo(RB_HANDLE handle, uint32_t* printed_count,
                                                    uint64_t* printed_time);

/** The printer's two resolution values and its dots per millimetre. Returns 1.
 * @param handle the port handle
 * @param resolution1 receives the first resolution value (may be null)
 * @param resolution2 receives the second resolution value (may be null)
 * @param dots_per_mm receives the dots per millimetre (may be null)
 * @return 1; 0 for a bad handle
 */
RB_API int RB_CALL RB_Printer_GetPrinterResolutionInfo(RB_HANDLE handle, uint32_t* resolution1,
                                                       uint32_t* resolution2,
                                                       uint32_t* dots_per_mm);

/** The identification text the device last sent in reply to an identification request. Stores
 * its length + 1 in `required_size`, and copies it into `buffer`, cut to buffer_size - 1
 * characters and terminated. Returns 1.
 * @param handle the port handle
 * @param buffer receives the text (may be null when buffer_size is 0)
 * @param buffer_size the size of the buffer in bytes
 * @param required_size receives the length of the text + 1 (may be null)
 * @return 1; 0 for a bad handle
 */
RB_API int RB_CALL RB_Printer_GetPrinterFirmwareVersion(RB_HANDLE handle, char* buffer,
                                                        int32_t buffer_size,
                                                        int32_t* required_size);

/** The two label position adjustments in millimetres and when they were reported. Returns 1, or
 * 0 while the printer has not reported its dots per millimetre.
 * @param handle the port handle
 * @param adjustment1 the first adjustment in millimetres
 * @param adjustment2 the second adjustment in millimetres
 * @param adjustment_time receives the time of the report (may be null)
 * @return 1; 0 for a bad handle or before the printer reported its dots per millimetre
 */
RB_API int RB_CALL RB_Printer_GetPrinterLabelPositionAdjustmentInfo(RB_HANDLE handle,
                                                                    double* adjustment1,
                                                                    double* adjustment2,
                                                                    uint64_t* adjustment_time);

/** Sends new label position adjustments in millimetres (converted with the printer's dots per
 * millimetre; each must fit in a signed byte of dots). 1 when the command was written whole.
 * @param handle the port handle
 * @param adjustment1 the first adjustment in millimetres
 * @param adjustment2 the second adjustment in millimetres
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Printer_SetPrinterLabelPositionAdjustmentInfo(RB_HANDLE handle,
                                                                    double adjustment1,
                                                                    double adjustment2);

/** Asks the printer to discard what it has buffered. 1 when the command was written whole.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Printer_ClearPrinterBuffer(RB_HANDLE handle);

/** Asks the printer to clear its error state. 1 when the command was written whole.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Printer_ClearPrinterError(RB_HANDLE handle);

/* The four bytes of RB_Pos_QueryRTStatus. Bits other than the off-line bit are the printer's
 * (ESC/POS printers: off-line causes in the second byte, error causes in the third, paper
 * sensors in the fourth). */
#define RB_RTSTATUS_PRINTER_BYTE(status) ((unsigned)((status)&0xFFu))
#define RB_RTSTATUS_OFFLINE_CAUSE_BYTE(status) ((unsigned)(((status) >> 8) & 0xFFu))
#define RB_RTSTATUS_ERROR_CAUSE_BYTE(status) ((unsigned)(((status) >> 16) & 0xFFu))
#define RB_RTSTATUS_PAPER_BYTE(status) ((unsigned)(((status) >> 24) & 0xFFu))
#define RB_RTSTATUS_OFFLINE 0x08u /* in the printer byte: the printer is off-line */
/* Every status byte has bits 1 and 4 set and bits 0 and 7 clear:
 * (byte & RB_RTSTATUS_FIXED_MASK) == RB_RTSTATUS_FIXED_BITS. */
#define RB_RTSTATUS_FIXED_MASK 0x93u
#define RB_RTSTATUS_FIXED_BITS 0x12u
/* The printer byte: pin 3 of the drawer connector is high (most drawers pull it low while
 * open). */
#define RB_RTSTATUS_DRAWER_PIN3_HIGH 0x04u
/* The off-line cause byte (ESC/POS printers). */
#define RB_RTSTATUS_COVER_OPEN 0x04u
#define RB_RTSTATUS_FEED_BUTTON 0x08u
#define RB_RTSTATUS_PAPER_STOP 0x20u /* printing stopped at the paper's end */
#define RB_RTSTATUS_ERROR_STOP 0x40u /* off-line for an error (the error byte says which) */
/* The error cause byte. */
#define RB_RTSTATUS_CUTTER_ERROR 0x08u
#define RB_RTSTATUS_UNRECOVERABLE_ERROR 0x20u
#define RB_RTSTATUS_AUTO_RECOVERABLE_ERROR 0x40u
/* The paper byte: the sensors' two bits each (a printer sets both). */
#define RB_RTSTATUS_PAPER_NEAR_END 0x0Cu
#define RB_RTSTATUS_PAPER_END 0x60u

/** Sends the four real-time status requests (at once and again every 300 ms) and returns the
 * four answer bytes as one number, the first byte least significant (printer, off-line, error,
 * paper status). 0 on time-out, closed port or failure.
 * @param handle the port handle
 * @param timeout time-out in milliseconds
 * @return the four status bytes, the first least significant; 0 on failure
 */
RB_API uint32_t RB_CALL RB_Pos_QueryRTStatus(RB_HANDLE handle, uint32_t timeout);

/** Asks the printer to confirm that everything sent before was printed. Returns 1 when it
 * confirmed within `timeout` ms; 0 on time-out, when the printer is off-line or reports an
 * error, or on failure.
 * @param handle the port handle
 * @param timeout time-out in milliseconds
 * @return 1 when the printer confirmed in time; 0 otherwise (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_QueryPrintResult(RB_HANDLE handle, uint32_t timeout);

/* ---------------------------------------------------------------------------------------------
 * Firmware-update protocol
 *
 * A request/response packet protocol with the printer's firmware and boot loader. Only one
 * protocol call at a time may run on a handle. Every wait and retry loop ends as soon as the
 * port closes or the handle's work-enabled flag is cleared (RB_Proto_SetWorkEnabled(h, 0) from
 * another thread cancels a running transfer). Handles are closed with RB_Port_Close.
 * ------------------------------------------------------------------------------------------- */

/** Progress of RB_Proto_ReadFlash ("ReadData") and the program download ("WriteData"): the
 * progress text is a percentage such as "37.50%", or "Canceled". Called on the calling thread,
 * before every block and once at the end. */
typedef void(RB_CALL* RB_ProgressCallback)(const char* operation, const char* progress,
                                           void* private_data);

/** Opens a serial port for the firmware protocol (no flow control): like RB_Port_OpenCom, but
 * without open or close events, without the automatic close and without status reports. The
 * work-enabled flag starts cleared. Returns the handle or null.
 * @param name the port name
 * @param baudrate the line rate in bits per second
 * @param data_bits data bits, 5 to 8
 * @param parity an RB_COM_PARITY_* code
 * @param stop_bits an RB_COM_STOPBITS_* code
 * @return the handle, or null on failure (the failure code and text say why)
 */
RB_API RB_HANDLE RB_CALL RB_Proto_OpenCom(const char* name, int32_t baudrate, int32_t data_bits,
                                          int32_t parity, int32_t stop_bits);

/** Changes the host side's baud rate of a serial handle (nothing is sent to the device).
 * 1 on success; 0 for other port types or failure.
 * @param handle the port handle
 * @param baudrate the line rate in bits per second
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Proto_SetComBaudrate(RB_HANDLE handle, int32_t baudrate);

/** Sets the handle's work-enabled flag (non-zero = enabled). Always returns 0.
 * @param handle the port handle
 * @param enabled non-zero to enable work on the handle
 * @return 0
 */
RB_API int RB_CALL RB_Proto_SetWorkEnabled(RB_HANDLE handle, int enabled);

/** The handle's work-enabled flag as 1 or 0; 0 for a bad handle.
 * @param handle the port handle
 * @return the work-enabled flag as 1 or 0; 0 for a bad handle
 */
RB_API int RB_CALL RB_Proto_IsWorkEnabled(RB_HANDLE handle);

/* Request codes and parameters of the firmware protocol, for the transfer primitives below. */
#define RB_PROTO_DEFAULT_SENDHEAD 0xFF
#define RB_PROTO_CMD_IDENTIFY 0x0020          /* data "DEVICE??": the identification text */
#define RB_PROTO_CMD_SET_BAUDRATE 0x002B      /* para: the new serial rate */
#define RB_PROTO_CMD_READ_FLASH 0x002C        /* para: address; reply: up to 256 bytes */
#define RB_PROTO_CMD_PROGRAM_DATA 0x002E      /* para: offset in the program image */
#define RB_PROTO_CMD_PROGRAM_BEGIN_END 0x002F /* para: RB_PROTO_PARA_BEGIN or _END */
#define RB_PROTO_CMD_QUERY 0x003F
#define RB_PROTO_CMD_CLEAR_PARAMETERS 0x00FD
#define RB_PROTO_PARA_BEGIN 0x00000000u
#define RB_PROTO_PARA_END 0xFFFFFFFFu

/** Sends one request packet (cmd, para, data) and waits up to `recvtimeout` ms for the reply
 * with the same cmd and para; up to `maxretry` attempts, 100 ms apart. On success copies up to
 * `reply_size` bytes of the reply's data into `reply` and stores the count in `reply_length`
 * (both optional) and returns 1; else 0 (reply_length untouched). The work-enabled flag must be
 * set.
 * @param handle the port handle
 * @param sendhead first byte of each request packet (normally RB_PROTO_DEFAULT_SENDHEAD)
 * @param cmd the request code (RB_PROTO_CMD_*)
 * @param para the request parameter
 * @param data_length the number of data bytes
 * @param data the request data (data_length bytes; may be null when 0)
 * @param sendtimeout write time-out of a request in milliseconds
 * @param recvtimeout time-out of the reply in milliseconds
 * @param reply_size the size of reply in bytes
 * @param reply receives the reply data (may be null)
 * @param reply_length receives the number of reply bytes stored (may be null)
 * @param maxretry the number of attempts
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Proto_SendPackageAndRecvResponseWithRetry(
    RB_HANDLE handle, uint8_t sendhead, uint16_t cmd, uint32_t para, uint16_t data_length,
    const uint8_t* data, uint32_t sendtimeout, uint32_t recvtimeout, int32_t reply_size,
    uint8_t* reply, int32_t* reply_length, int32_t maxretry);

/** Writes a block of `data_length` bytes as packets of up to `pktsize` data bytes (para of each
 * = para + its offset), all back to back, then waits up to `pktrecvtimeout` ms for every
 * reply; up to `pktmaxretry` attempts of the whole block. 1 on success, else 0 (also for a
 * pktsize of 0).
 * @param handle the port handle
 * @param sendhead first byte of each request packet (normally RB_PROTO_DEFAULT_SENDHEAD)
 * @param cmd the request code (RB_PROTO_CMD_*)
 * @param para the parameter of the first packet
 * @param data_length the number of data bytes
 * @param data the block (data_length bytes)
 * @param pktsize data bytes per packet (1 or more)
 * @param pktsendtimeout write time-out of each packet in milliseconds
 * @param pktrecvtimeout time-out of the replies in milliseconds
 * @param pktmaxretry the number of attempts of the whole block
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Proto_SendDataWithRetry(RB_HANDLE handle, uint8_t sendhead, uint16_t cmd,
                                              uint32_t para, uint32_t data_length,
                                              const uint8_t* data, uint16_t pktsize,
                                              uint32_t pktsendtimeout, uint32_t pktrecvtimeout,
                                              int32_t pktmaxretry);

/** Reads a block of `data_length` bytes: one request per 256 bytes (para + offset), back to
 * back, then all replies under one time-out; up to `pktmaxretry` attempts. On success stores
 * the replies' data in request order into `buffer` (at most data_length bytes), the count in
 * `received` (optional), and returns 1; else 0.
 * @param handle the port handle
 * @param sendhead first byte of each request packet (normally RB_PROTO_DEFAULT_SENDHEAD)
 * @param cmd the request code (RB_PROTO_CMD_*)
 * @param para the parameter of the first request
 * @param pktsendtimeout write time-out of each packet in milliseconds
 * @param pktrecvtimeout time-out of the replies in milliseconds
 * @param data_length the number of data bytes
 * @param buffer receives the data (at most data_length bytes)
 * @param received receives the number of bytes stored (may be null)
 * @param pktmaxretry the number of attempts of the whole block
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Proto_RecvDataWithRetry(RB_HANDLE handle, uint8_t sendhead, uint16_t cmd,
                                              uint32_t para, uint32_t pktsendtimeout,
                                              uint32_t pktrecvtimeout, uint32_t data_length,
                                              uint8_t* buffer, uint32_t* received,
                                              int32_t pktmaxretry);

/** Asks the device for its identification text (cmd 0x0020, "DEVICE??"), copied into `reply`
 * like RB_Proto_SendPackageAndRecvResponseWithRetry. 1/0. Needs the work-enabled flag.
 * @param handle the port handle
 * @param sendhead first byte of each request packet (normally RB_PROTO_DEFAULT_SENDHEAD)
 * @param sendtimeout write time-out of a request in milliseconds
 * @param recvtimeout time-out of the reply in milliseconds
 * @param reply_size the size of reply in bytes
 * @param reply receives the reply data (may be null)
 * @param reply_length receives the number of reply bytes stored (may be null)
 * @param maxretry the number of attempts
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Proto_CommunicationTest(RB_HANDLE handle, uint8_t sendhead,
                                              uint32_t sendtimeout, uint32_t recvtimeout,
                                              int32_t reply_size, uint8_t* reply,
                                              int32_t* reply_length, int32_t maxretry);

/** Asks the device to clear its parameters (cmd 0x00FD). 1/0. Needs the work-enabled flag.
 * @param handle the port handle
 * @param sendhead first byte of each request packet (normally RB_PROTO_DEFAULT_SENDHEAD)
 * @param sendtimeout write time-out of a request in milliseconds
 * @param recvtimeout time-out of the reply in milliseconds
 * @param maxretry the number of attempts
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Proto_ClearParameters(RB_HANDLE handle, uint8_t sendhead,
                                            uint32_t sendtimeout, uint32_t recvtimeout,
                                            int32_t maxretry);

/** The device's battery level (the leading number of its reply, 0 when it has none), or -1 when
 * no reply came within `timeout` ms. Sets the work-enabled flag.
 * @param handle the port handle
 * @param timeout time-out in milliseconds
 * @return the battery level, or -1 without a reply
 */
RB_API int32_t RB_CALL RB_Proto_QueryBatteryLevel(RB_HANDLE handle, uint32_t timeout);

/** Copies the device's serial number (at most `buffer_size` bytes, not terminated) into
 * `buffer`. Returns the number of bytes stored, or -1 when no reply came. Sets the
 * work-enabled flag.
 * @param handle the port handle
 * @param buffer receives the serial number (not terminated)
 * @param buffer_size the size of the buffer in bytes
 * @param timeout time-out in milliseconds
 * @return the number of bytes stored, or -1 without a reply
 */
RB_API int32_t RB_CALL RB_Proto_QuerySerialNumber(RB_HANDLE handle, uint8_t* buffer,
                                                  int32_t buffer_size, uint32_t timeout);

/** Write-only settings: one packet, no reply awaited. 1 when written whole; 0 when the two
 * texts with their terminators exceed 256 bytes (nothing is sent) or on failure.
 * @param handle the port handle
 * @param name the Bluetooth name
 * @param password the password
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Proto_SetBluetoothNameAndPassword(RB_HANDLE handle, const char* name,
                                                        const char* password);
/** Described with RB_Proto_SetBluetoothNameAndPassword above.
 * @param handle the port handle
 * @param name the system name
 * @param serial_number the serial number
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Proto_SetSystemNameAndSerialNumber(RB_HANDLE handle, const char* name,
                                                         const char* serial_number);
/** 16 data bytes: `value` most significant byte first, b1..b4, then w1..w4 each least
 * significant byte first.
 * @param handle the port handle
 * @param value the 32-bit value
 * @param b1 byte 1
 * @param b2 byte 2
 * @param b3 byte 3
 * @param b4 byte 4
 * @param w1 16-bit value 1
 * @param w2 16-bit value 2
 * @param w3 16-bit value 3
 * @param w4 16-bit value 4
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Proto_SetPTPBasicParameters(RB_HANDLE handle, uint32_t value, uint8_t b1,
                                                  uint8_t b2, uint8_t b3, uint8_t b4, uint16_t w1,
                                                  uint16_t w2, uint16_t w3, uint16_t w4);

/** Keeps a starting device in its boot loader: sends the byte 'a' every 10 ms until the device
 * answers 'a' (returns 1), or the port closes or the work-enabled flag is cleared (returns 0).
 * Needs the work-enabled flag; has no time limit of its own.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Proto_StopAtBootBySenda(RB_HANDLE handle);

/** Reads `length` bytes of flash from `address` in 256-byte blocks into `buffer`. `cancel_flag`
 * (optional; set it from another thread with an atomic store) stops before the next block.
 * 1 when all bytes were read (buffer filled), else 0 (buffer untouched). Sets the
 * work-enabled flag.
 * @param handle the port handle
 * @param address the flash address to start at
 * @param buffer receives length bytes
 * @param length the number of bytes to read
 * @param cancel_flag stops the operation before its next block when set non-zero (may be null)
 * @param progress_callback called with the progress (may be null)
 * @param private_data passed to the callback with every call
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Proto_ReadFlash(RB_HANDLE handle, uint32_t address, uint8_t* buffer,
                                      uint32_t length, const int* cancel_flag,
                                      RB_ProgressCallback progress_callback, void* private_data);

/** Downloads a program image: begin request, the image in 256-byte packets, end request.
 * 1 when the whole image was accepted; 0 on failure or cancellation (no end request is sent
 * then). Sets the work-enabled flag.
 * @param handle the port handle
 * @param data the program image
 * @param length its length in bytes
 * @param cancel_flag stops the operation before its next block when set non-zero (may be null)
 * @param progress_callback called with the progress (may be null)
 * @param private_data passed to the callback with every call
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Proto_UpdateProgramFromData(RB_HANDLE handle, const uint8_t* data,
                                                  uint32_t length, const int* cancel_flag,
                                                  RB_ProgressCallback progress_callback,
                                                  void* private_data);

/** RB_Proto_UpdateProgramFromData with the contents of a file; 0 for a missing or empty file.
 * @param handle the port handle
 * @param path the file path (UTF-8)
 * @param cancel_flag stops the operation before its next block when set non-zero (may be null)
 * @param progress_callback called with the progress (may be null)
 * @param private_data passed to the callback with every call
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Proto_UpdateProgramFromFile(RB_HANDLE handle, const char* path,
                                                  const int* cancel_flag,
                                                  RB_ProgressCallback progress_callback,
                                                  void* private_data);

/** XORs `length` bytes of `source` into `destination` (may be the same buffer) with a key byte
 * derived from a random 16-bit value, which is stored in `key` (optional) and returned.
 * @param source the bytes to encrypt
 * @param length the number of bytes
 * @param destination receives the result (may be source)
 * @param key receives the random key (may be null)
 * @return the random 16-bit value the key byte came from
 */
RB_API uint16_t RB_CALL RB_CRC_Encrypt(const uint8_t* source, int32_t length, uint8_t* destination,
                                       uint16_t* key);

/* ---------------------------------------------------------------------------------------------
 * Receipt commands
 *
 * Every RB_Pos_* function below builds one ESC/POS-style command and writes it with one write
 * through the handle's port, with the handle's write time-out (one hour after opening, see
 * RB_Port_SetDefaultWriteTimeout). Each returns 1 when the port accepted the whole command and
 * 0 otherwise: null or unknown handle (nothing is sent), null text or data (nothing is sent),
 * failed or short write (the printer may have received part of the command; nothing is
 * retried). A one-byte parameter is the low byte of the argument (256 is sent as 00, -1 as FF);
 * a two-byte parameter is the argument's low 16 bits, little-endian. Ranges are not checked:
 * the meaning of the values (alignment codes, font numbers, code pages, units) is the
 * printer's.
 *
 * The text-scale, line-height, spacing and barcode setters also remember the argument as
 * passed (all 32 bits) in the handle's layout settings, which page mode uses, and only when
 * the command was sent completely. Nothing resets them, RB_Pos_ResetPrinter included.
 * ------------------------------------------------------------------------------------------- */

/** Sends the bytes of the zero-terminated `text` unchanged, without the terminator.
 * @param handle the port handle
 * @param text zero-terminated text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintText(RB_HANDLE handle, const char* text);

/** Sends the first `length` bytes of `data` unchanged (zero bytes included). 0 for a negative
 * length.
 * @param handle the port handle
 * @param data the bytes
 * @param length the number of bytes
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintTextInBytes(RB_HANDLE handle, const void* data, int32_t length);

/** Resets the printer: 1B 40. The handle's layout settings are kept.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_ResetPrinter(RB_HANDLE handle);

/** Prints the printer's self-test page: 12 54.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintSelfTestPage(RB_HANDLE handle);

/* Alignment codes of RB_Pos_SetAlignment. */
#define RB_ALIGN_LEFT 0
#define RB_ALIGN_CENTER 1
#define RB_ALIGN_RIGHT 2

/** Text alignment: 1B 61 n.
 * @param handle the port handle
 * @param alignment an RB_ALIGN_* code
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetAlignment(RB_HANDLE handle, int32_t alignment);

/** Bold text: 1B 45 n.
 * @param handle the port handle
 * @param bold non-zero for bold
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetTextBold(RB_HANDLE handle, int32_t bold);

/** Underline for single-byte and multi-byte text: 1B 2D n and 1C 2D n, two writes. Both are
 * always sent; 1 only when both were accepted completely.
 * @param handle the port handle
 * @param underline the underline mode, the printer's
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetTextUnderline(RB_HANDLE handle, int32_t underline);

/** Character size multiples: 1D 21 s, s = (width_scale & 7) << 4 | (height_scale & 7) (a scale
 * of 8 acts as 0). Remembers both arguments.
 * @param handle the port handle
 * @param width_scale width multiple, 0 to 7
 * @param height_scale height multiple, 0 to 7
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetTextScale(RB_HANDLE handle, int32_t width_scale, int32_t height_scale);

/** 90-degree rotated text: 1B 56 n.
 * @param handle the port handle
 * @param rotate non-zero for rotated text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetTextRotate(RB_HANDLE handle, int32_t rotate);

/** Upside-down text: 1B 7B n.
 * @param handle the port handle
 * @param upside_down non-zero for upside-down text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetTextUpsideDown(RB_HANDLE handle, int32_t upside_down);

/** White-on-black text: 1D 42 n.
 * @param handle the port handle
 * @param white_on_black non-zero for white on black
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetTextWhiteOnBlack(RB_HANDLE handle, int32_t white_on_black);

/** Line height: 1B 33 n. Remembers the line height (default 32).
 * @param handle the port handle
 * @param line_height the line height in dots
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetTextLineHeight(RB_HANDLE handle, int32_t line_height);

/* Font numbers of RB_Pos_SetAsciiTextFontType and RB_Pos_SetBarcodeReadableTextFontType. */
#define RB_FONT_A 0
#define RB_FONT_B 1

/** Font of single-byte text: 1B 4D n.
 * @param handle the port handle
 * @param font_type an RB_FONT_* number
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetAsciiTextFontType(RB_HANDLE handle, int32_t font_type);

/** Space to the right of single-byte characters: 1B 20 n. Remembers it (default 0).
 * @param handle the port handle
 * @param right_spacing space to the right in dots
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetAsciiTextCharRightSpacing(RB_HANDLE handle, int32_t right_spacing);

/** Space left and right of multi-byte characters: 1C 53 l r. Remembers both (default 0).
 * @param handle the port handle
 * @param left_spacing space to the left in dots
 * @param right_spacing space to the right in dots
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetKanjiTextCharSpacing(RB_HANDLE handle, int32_t left_spacing,
                                                  int32_t right_spacing);

/** Single-byte character mode: 1C 2E.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetSingleByteMode(RB_HANDLE handle);

/** Multi-byte character mode: 1C 26.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetMultiByteMode(RB_HANDLE handle);

/* Encoding numbers of RB_Pos_SetMultiByteEncoding (after RB_Pos_SetMultiByteMode), as the
 * library's printer simulator and renderer take them: RB_ENCODING_UTF8 (1) selects UTF-8. */
#define RB_ENCODING_GBK 0
#define RB_ENCODING_UTF8 1
#define RB_ENCODING_BIG5 2
#define RB_ENCODING_SHIFT_JIS 3
#define RB_ENCODING_EUC_KR 4

/** Multi-byte encoding of the printer: 1B 39 n.
 * @param handle the port handle
 * @param encoding an RB_ENCODING_* number
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetMultiByteEncoding(RB_HANDLE handle, int32_t encoding);

/** International character set: 1B 52 n.
 * @param handle the port handle
 * @param character_set the printer's international character set
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetCharacterSet(RB_HANDLE handle, int32_t character_set);

/* Code-page tables of RB_Pos_SetCharacterCodepage (n of 1B 74 n) for the code pages that
 * RB_Pos_PrintTextInCodePage chooses from, in the order it tries them. */
#define RB_CODEPAGE_PC437 0
#define RB_CODEPAGE_PC850 2
#define RB_CODEPAGE_PC858 19
#define RB_CODEPAGE_PC860 3
#define RB_CODEPAGE_PC863 4
#define RB_CODEPAGE_PC865 5
#define RB_CODEPAGE_PC852 18
#define RB_CODEPAGE_WPC1252 16
#define RB_CODEPAGE_PC866 17

/** Single-byte code page: 1B 74 n.
 * @param handle the port handle
 * @param code_page the code page by its number (437, 850, ...), 0 for the automatic choice
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetCharacterCodepage(RB_HANDLE handle, int32_t code_page);

/** Absolute horizontal print position: 1B 24 nL nH.
 * @param handle the port handle
 * @param position the position in movement units
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetHorizontalAbsolutePrintPosition(RB_HANDLE handle, int32_t position);

/** Relative horizontal print position: 1B 5C nL nH; a negative offset goes out as 16-bit two's
 * complement (-1 as FF FF).
 * @param handle the port handle
 * @param offset the offset in the printer's units (may be negative)
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetHorizontalRelativePrintPosition(RB_HANDLE handle, int32_t offset);

/** Absolute vertical print position: 1D 24 nL nH.
 * @param handle the port handle
 * @param position the position in movement units
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetVerticalAbsolutePrintPosition(RB_HANDLE handle, int32_t position);

/** Relative vertical print position: 1D 5C nL nH, negative offsets as for the horizontal one.
 * @param handle the port handle
 * @param offset the offset in the printer's units (may be negative)
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetVerticalRelativePrintPosition(RB_HANDLE handle, int32_t offset);

/** Horizontal and vertical movement units: 1D 50 x y.
 * @param handle the port handle
 * @param horizontal_unit the horizontal movement unit
 * @param vertical_unit the vertical movement unit
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetMovementUnit(RB_HANDLE handle, int32_t horizontal_unit,
                                          int32_t vertical_unit);

/** Left margin of the print area: 1D 4C nL nH.
 * @param handle the port handle
 * @param left_margin the left margin in dots
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetPrintAreaLeftMargin(RB_HANDLE handle, int32_t left_margin);

/** Width of the print area: 1D 57 nL nH.
 * @param handle the port handle
 * @param width the print area width in dots
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetPrintAreaWidth(RB_HANDLE handle, int32_t width);

/** Print density: 12 23 n.
 * @param handle the port handle
 * @param density the density, in the printer's units
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetPrintDensity(RB_HANDLE handle, int32_t density);

/** Print speed: 1F 28 73 02 00 nL nH.
 * @param handle the port handle
 * @param speed the print speed, in the printer's units
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetPrintSpeed(RB_HANDLE handle, int32_t speed);

/** Prints and feeds `lines` lines: 1B 64 n.
 * @param handle the port handle
 * @param lines the number of lines
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_FeedLine(RB_HANDLE handle, int32_t lines);

/** Prints and feeds `dots` dots: 1B 4A n; a count above 255 is sent as 255 (a negative count
 * wraps like any one-byte parameter).
 * @param handle the port handle
 * @param dots the number of dots (above 255: 255)
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_FeedDot(RB_HANDLE handle, int32_t dots);

/** Full cut: 1B 69, where the paper is. It does not feed first: the last printed lines are
 * still between the print head and the cutter, so feed them past it first (RB_Pos_FeedLine)
 * or use RB_Pos_FeedAndHalfCutPaper, which feeds to the cutting position by itself.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_FullCutPaper(RB_HANDLE handle);

/** Half cut: 1B 6D, where the paper is (no feed first, as for RB_Pos_FullCutPaper).
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_HalfCutPaper(RB_HANDLE handle);

/** Feeds to the cutting position and half-cuts: 1D 56 42 00.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_FeedAndHalfCutPaper(RB_HANDLE handle);

/* Drawer numbers of RB_Pos_KickOutDrawer: the connector pin the pulse goes to. */
#define RB_DRAWER_PIN2 0
#define RB_DRAWER_PIN5 1

/** Cash-drawer pulse: 1B 70 m t1 t2, the low bytes of the arguments (not scaled).
 * @param handle the port handle
 * @param drawer an RB_DRAWER_* pin
 * @param on_time pulse on time (low byte sent)
 * @param off_time pulse off time (low byte sent)
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_KickOutDrawer(RB_HANDLE handle, int32_t drawer, int32_t on_time,
                                        int32_t off_time);

/** Buzzer: 1B 42 n t, n = count, t = duration_ms / 100 (fraction dropped: 250 ms gives 2).
 * @param handle the port handle
 * @param count the number of beeps
 * @param duration_ms length of each beep in milliseconds
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_Beep(RB_HANDLE handle, int32_t count, int32_t duration_ms);

/** Barcode module width: 1D 77 n. Remembers it (default 2).
 * @param handle the port handle
 * @param unit_width the module width, passed through
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetBarcodeUnitWidth(RB_HANDLE handle, int32_t unit_width);

/** Barcode height: 1D 68 n. Remembers it (default 60).
 * @param handle the port handle
 * @param height the bar height in dots
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetBarcodeHeight(RB_HANDLE handle, int32_t height);

/* Positions of RB_Pos_SetBarcodeReadableTextPosition. */
#define RB_READABLE_TEXT_NONE 0
#define RB_READABLE_TEXT_ABOVE 1
#define RB_READABLE_TEXT_BELOW 2
#define RB_READABLE_TEXT_BOTH 3

/** Position of the barcode's human-readable text: 1D 48 n. Remembers it (default 2).
 * @param handle the port handle
 * @param position an RB_READABLE_TEXT_* position
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetBarcodeReadableTextPosition(RB_HANDLE handle, int32_t position);

/** Font of the barcode's human-readable text: 1D 66 n. Remembers it (default 0).
 * @param handle the port handle
 * @param font_type an RB_FONT_* number
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_SetBarcodeReadableTextFontType(RB_HANDLE handle, int32_t font_type);

/* ---------------------------------------------------------------------------------------------
 * Receipt text in named encodings
 *
 * Each converts the zero-terminated UTF-16 `text` as a whole to the named encoding and sends
 * the converted bytes (no terminator) with one write. 1 when the port accepted all of them.
 * 0 and nothing sent for a null or unknown handle, a null text, or a text with a character the
 * encoding cannot represent (nothing is replaced or dropped; the failure is reported on the
 * diagnostic channel, see ZORVANE_DEBUG). An empty text makes a write of no bytes. The printer
 * is not told which encoding follows: select it with RB_Pos_SetMultiByteMode and
 * RB_Pos_SetMultiByteEncoding as the printer expects.
 * ------------------------------------------------------------------------------------------- */

/** Text in GBK (simplified Chinese).
 * @param handle the port handle
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintTextInGBK(RB_HANDLE handle, const char16_t* text);

/** Text in Big5 (traditional Chinese).
 * @param handle the port handle
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintTextInBIG5(RB_HANDLE handle, const char16_t* text);

/** Text in EUC-KR (Korean).
 * @param handle the port handle
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintTextInEUCKR(RB_HANDLE handle, const char16_t* text);

/** Text in Shift-JIS (Japanese).
 * @param handle the port handle
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintTextInShiftJIS(RB_HANDLE handle, const char16_t* text);

/** Text in UTF-8. Only unpaired surrogates are rejected.
 * @param handle the port handle
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintTextInUTF8(RB_HANDLE handle, const char16_t* text);

/** The same five with UTF-8 text: `text` must be UTF-8 (else 0, RB_ERROR_BAD_ARGUMENT, the
 * failure text names the byte where it stops being UTF-8, nothing sent); it is converted as a
 * whole like the UTF-16 forms. RB_Pos_PrintUTF8TextInUTF8 thus sends valid UTF-8 unchanged.
 * @param handle the port handle
 * @param text zero-terminated UTF-8 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintUTF8TextInGBK(RB_HANDLE handle, const char* text);
/** Described with RB_Pos_PrintUTF8TextInGBK above.
 * @param handle the port handle
 * @param text zero-terminated UTF-8 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintUTF8TextInBIG5(RB_HANDLE handle, const char* text);
/** Described with RB_Pos_PrintUTF8TextInGBK above.
 * @param handle the port handle
 * @param text zero-terminated UTF-8 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintUTF8TextInEUCKR(RB_HANDLE handle, const char* text);
/** Described with RB_Pos_PrintUTF8TextInGBK above.
 * @param handle the port handle
 * @param text zero-terminated UTF-8 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintUTF8TextInShiftJIS(RB_HANDLE handle, const char* text);
/** Described with RB_Pos_PrintUTF8TextInGBK above.
 * @param handle the port handle
 * @param text zero-terminated UTF-8 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintUTF8TextInUTF8(RB_HANDLE handle, const char* text);

/* ---------------------------------------------------------------------------------------------
 * Receipt text in the printer's single-byte code pages
 *
 * Western text for a printer without a multi-byte mode: the library chooses the first of the
 * code pages 437, 850, 858, 860, 863, 865, 852, 1252 and 866 (RB_CODEPAGE_*, in this order)
 * that holds every character of the text, selects it with the code-page command (1B 74 n) and
 * sends the text in it, the command and the text together in one write. Text of ASCII
 * characters only goes out as it is, with no code-page command (every table holds ASCII). A
 * character that none of the tables holds, or two characters that no one table holds together
 * ("€" and "Ж"), make the call fail with RB_ERROR_CONVERSION_FAILED and a failure text that
 * names the character ("the text has '✓' (U+2713), which none of the printer's code pages
 * (437, 850, ...) holds"); nothing is sent. The printer keeps the selected code page for the
 * text that follows.
 * ------------------------------------------------------------------------------------------- */

/** Prints the UTF-8 `text` ("Café crème 5,00 €" goes out in code page 858). 1 when the port
 * accepted everything; 0 for a bad handle, a null text, text that is not UTF-8
 * (RB_ERROR_BAD_ARGUMENT), text no table holds, or a failed write.
 * @param handle the port handle
 * @param text zero-terminated UTF-8 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintTextInCodePage(RB_HANDLE handle, const char* text);

/** The same for UTF-16 text; an unpaired surrogate is RB_ERROR_BAD_ARGUMENT.
 * @param handle the port handle
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintUTF16TextInCodePage(RB_HANDLE handle, const char16_t* text);

/** The same in the code page the caller names (`code_page` 437, 850, ... as above, not the
 * table number; 0 chooses as RB_Pos_PrintTextInCodePage does). The code-page command is sent
 * even for ASCII text. Another number fails with RB_ERROR_BAD_ARGUMENT.
 * @param handle the port handle
 * @param code_page the code page by its number (437, 850, ...), 0 for the automatic choice
 * @param text zero-terminated UTF-8 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintTextInGivenCodePage(RB_HANDLE handle, int32_t code_page,
                                                   const char* text);

/** Converts the UTF-8 `text` as RB_Pos_PrintTextInGivenCodePage would, without a handle and
 * without sending: stores the text's bytes in `buffer` (`buffer_size` bytes; no terminator)
 * and the printer table of the chosen code page (n of 1B 74 n, -1 for ASCII text with the
 * automatic choice) through `printer_table` when it is not null. Returns the number of bytes,
 * or -1 (the failure code and text say why; the buffer is then not touched).
 * @param text zero-terminated UTF-8 text
 * @param code_page the code page by its number (437, 850, ...), 0 for the automatic choice
 * @param buffer receives the bytes
 * @param buffer_size the size of the buffer in bytes
 * @param printer_table receives the printer table of the chosen code page, -1 for none (may be
 * null)
 * @return the number of bytes stored, or -1 (the failure code and text say why)
 */
RB_API int32_t RB_CALL RB_Pos_ConvertTextToCodePage(const char* text, int32_t code_page,
                                                    char* buffer, int32_t buffer_size,
                                                    int32_t* printer_table);

/** The code pages the calls above know (437, 850, ...), in the order of the automatic choice:
 * stores up to `capacity` of them in `numbers` (may be null with capacity 0) and returns how
 * many there are.
 * @param numbers receives the code-page numbers (may be null when capacity is 0)
 * @param capacity the capacity in bytes
 * @return how many code pages there are
 */
RB_API int32_t RB_CALL RB_Pos_GetCodePageNumbers(int32_t* numbers, int32_t capacity);

/* ---------------------------------------------------------------------------------------------
 * Barcodes, QR codes, PDF417 and horizontal lines
 *
 * The printer draws these symbols itself; the library builds the whole command sequence and
 * sends it with one write, with the same results and failures as the receipt commands. Text
 * data is zero-terminated and sent unchanged. Where a command carries a length in one byte
 * (two bytes), that field is the length's low byte (low 16 bits), and the full data is sent
 * all the same. The meaning of the one-byte parameters is the printer's.
 * ------------------------------------------------------------------------------------------- */

/* Printer barcode types of RB_Pos_PrintBarcode and RB_Page_DrawBarcode (the printer draws
 * them). */
#define RB_POS_BARCODE_UPCA 65
#define RB_POS_BARCODE_UPCE 66
#define RB_POS_BARCODE_EAN13 67
#define RB_POS_BARCODE_EAN8 68
#define RB_POS_BARCODE_CODE39 69
#define RB_POS_BARCODE_ITF 70
#define RB_POS_BARCODE_CODABAR 71
#define RB_POS_BARCODE_CODE93 72
#define RB_POS_BARCODE_CODE128 73

/** Barcode of type `barcode_type`: 1D 6B t n data, n = the data length's low byte, for every
 * type. Use the types 65 to 73 (RB_POS_BARCODE_*), whose command form carries that length
 * byte. In the common numbering the types below 65 are the older form, which has no length
 * byte and ends its data with a zero byte instead: a printer that follows it reads n as the
 * first character of the data, and this function does not send the zero byte.
 * @param handle the port handle
 * @param barcode_type the printer barcode type (RB_POS_BARCODE_*)
 * @param data zero-terminated data
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintBarcode(RB_HANDLE handle, int32_t barcode_type, const char* data);

/** Code 128 barcode with code sets chosen automatically: 1D 6B 49 n stream. The stream uses
 * code set C ("{C", two digits per byte) for runs of four or more digits and code set B ("{B",
 * byte for byte) for everything else. Data bytes go unchanged, so a '{' in the data must
 * already be escaped as the printer expects ("{{"). n is the stream length's low byte. An empty
 * text sends 1D 6B 49 00.
 * @param handle the port handle
 * @param data zero-terminated data
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintBarcode_Code128Auto(RB_HANDLE handle, const char* data);

/* Error-correction levels of the printer's QR codes (RB_Pos_PrintQRCode,
 * RB_Pos_PrintQRCodeUseEpsonCmd, RB_Page_DrawQRCode). The software QR codes (RB_Qrcode_*)
 * count from 0: see RB_QRCODE_LEVEL_L. */
#define RB_POS_QR_LEVEL_L 1
#define RB_POS_QR_LEVEL_M 2
#define RB_POS_QR_LEVEL_Q 3
#define RB_POS_QR_LEVEL_H 4

/** QR code, native command: 1D 6B 61 v e nL nH data (v, e: low bytes of `version` and
 * `error_correction_level`).
 * @param handle the port handle
 * @param version the QR version, passed through
 * @param error_correction_level the error-correction level (RB_POS_QR_LEVEL_*)
 * @param data zero-terminated data
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintQRCode(RB_HANDLE handle, int32_t version,
                                      int32_t error_correction_level, const char* data);

/** QR code through the four GS ( k commands: module size, error-correction level (1 to 4, sent
 * as 47 + level), store data, print.
 * @param handle the port handle
 * @param module_size the module size in dots
 * @param error_correction_level the error-correction level, RB_POS_QR_LEVEL_L to RB_POS_QR_LEVEL_H
 * @param data zero-terminated data
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintQRCodeUseEpsonCmd(RB_HANDLE handle, int32_t module_size,
                                                 int32_t error_correction_level, const char* data);

/** PDF417 symbol through the eight GS ( k commands: columns, rows, module width, row height,
 * error-correction level (sent as 48 + level), options, store data, print.
 * @param handle the port handle
 * @param columns the number of columns
 * @param rows the number of rows
 * @param module_width the module width in dots
 * @param row_height the row height in modules
 * @param error_correction_level the PDF417 error-correction level, passed through
 * @param options the printer's option byte
 * @param data zero-terminated data
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintPDF417BarcodeUseEpsonCmd(RB_HANDLE handle, int32_t columns,
                                                        int32_t rows, int32_t module_width,
                                                        int32_t row_height,
                                                        int32_t error_correction_level,
                                                        int32_t options, const char* data);

/** Two QR codes side by side in one command: 1F 51 02 s, then for each symbol its position and
 * data length as 16-bit big-endian values, its two one-byte parameters in the order
 * parameter2, parameter1, and its data. 0 and nothing sent when either data is null.
 * @param handle the port handle
 * @param shared_parameter the parameter of both symbols
 * @param first_position position of the first symbol
 * @param first_parameter1 first parameter of the first symbol
 * @param first_parameter2 second parameter of the first symbol
 * @param first_data data of the first symbol
 * @param second_position position of the second symbol
 * @param second_parameter1 first parameter of the second symbol
 * @param second_parameter2 second parameter of the second symbol
 * @param second_data data of the second symbol
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintDoubleQRCode(RB_HANDLE handle, int32_t shared_parameter,
                                            int32_t first_position, int32_t first_parameter1,
                                            int32_t first_parameter2, const char* first_data,
                                            int32_t second_position, int32_t second_parameter1,
                                            int32_t second_parameter2, const char* second_data);

/** A one-dot horizontal line from start_x to end_x: 1D 27 01 xL xH yL yH.
 * @param handle the port handle
 * @param start_x first dot of the line
 * @param end_x last dot of the line
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintHorizontalLine(RB_HANDLE handle, int32_t start_x, int32_t end_x);

/** The line of RB_Pos_PrintHorizontalLine `thickness` times, in one write. 0 and nothing sent
 * for a thickness below 1 or above 306783378 (the command would not fit one write).
 * @param handle the port handle
 * @param start_x first dot of the line
 * @param end_x last dot of the line
 * @param thickness how many dot rows thick
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintHorizontalLineSpecifyThickness(RB_HANDLE handle, int32_t start_x,
                                                              int32_t end_x, int32_t thickness);

/** Several lines on one dot row: 1D 27 c, then start and end (16-bit little-endian) of c lines
 * taken from the two arrays, c = the low byte of `line_count`. 0 and nothing sent for a
 * negative count or a null array.
 * @param handle the port handle
 * @param line_count the number of lines
 * @param start_x first dot of the line
 * @param end_x last dot of the line
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintMultipleHorizontalLinesAtOneRow(RB_HANDLE handle, int32_t line_count,
                                                               const int32_t* start_x,
                                                               const int32_t* end_x);

/* ---------------------------------------------------------------------------------------------
 * Black-mark paper
 *
 * Fixed commands, sent and reported like the receipt commands. Units of lengths and offsets
 * are the printer's.
 * ------------------------------------------------------------------------------------------- */

/** Switches black-mark paper handling on: 1F 1B 1F 80 04 05 06 44.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_BlackMark_EnableBlackMarkMode(RB_HANDLE handle);

/** Switches black-mark paper handling off: 1F 1B 1F 80 04 05 06 66.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_BlackMark_DisableBlackMarkMode(RB_HANDLE handle);

/** How far the printer searches for a mark: 1F 1B 1F 81 04 05 06 nL nH.
 * @param handle the port handle
 * @param max_length the longest search, in the printer's units
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_BlackMark_SetBlackMarkMaxFindLength(RB_HANDLE handle, int32_t max_length);

/** Feeds to the next black mark: 1D 0C.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_BlackMark_FindNextBlackMark(RB_HANDLE handle);

/** Print start relative to the mark: 1D 28 46 04 00 01 m nL nH, m = 00 and n = offset for an
 * offset of 0 or more, m = 01 and n = -offset (low 16 bits) for a negative one.
 * @param handle the port handle
 * @param offset the offset in the printer's units (may be negative)
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_BlackMark_SetBlackMarkPaperPrintPosition(RB_HANDLE handle, int32_t offset);

/** Cut position relative to the mark: 1D 28 46 04 00 02 m nL nH, m and n as above.
 * @param handle the port handle
 * @param offset the offset in the printer's units (may be negative)
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_BlackMark_SetBlackMarkPaperCutPosition(RB_HANDLE handle, int32_t offset);

/** Full cut of black-mark paper: 1D 56 00.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_BlackMark_FullCutBlackMarkPaper(RB_HANDLE handle);

/** Half cut of black-mark paper: 1D 56 01.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_BlackMark_HalfCutBlackMarkPaper(RB_HANDLE handle);

/* ---------------------------------------------------------------------------------------------
 * Hardware settings
 * ------------------------------------------------------------------------------------------- */

/** Sets the printer's print speed through the 31-byte hardware settings packet (1F 53 ...,
 * with only the speed present; the speed travels as its low byte). Written with a fixed
 * time-out of 10 seconds, not the handle's write time-out. 1 when the port accepted all 31
 * bytes; 0 for a null or unknown handle or a failed or short write.
 * @param handle the port handle
 * @param speed the print speed, in the printer's units
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Settings_Hardware_SetPrintSpeed(RB_HANDLE handle, int32_t speed);

/* ---------------------------------------------------------------------------------------------
 * USB printers
 *
 * A USB printer is reached through the kernel's USB printer class driver (usblp), which gives
 * each printer interface a node /dev/usb/lpN: that node's path is the printer's device path.
 * A printer can be named in three ways:
 *   - its device path, "/dev/usb/lp0";
 *   - its vendor and product identifiers, "VID:0x0483,PID:0x5720" (exactly 21 characters: the
 *     first printer with these identifiers), or with the interface number of the printer
 *     function of a composite device, "VID:0x0483,PID:0x5720,MI:01" (27 characters);
 *   - its device's product and serial-number strings, "Printer\0123456", or
 *     "Printer\0123456,MI:01" for the printer function of a composite device; when no printer
 *     matches exactly, the first one whose product string starts the name is taken.
 * The open tries the name in that order. The device path that a vendor/product or
 * product/serial name resolved to is remembered in the section "Port" of
 * $XDG_CACHE_HOME/zorvane/zorvane.ini (else ~/.cache/zorvane/zorvane.ini; folder mode 0700,
 * file 0600) and tried first next time, as long as it still leads to the same printer; a
 * printer that came back under another node after a replug is found again by its name. A
 * settings folder or file owned by another user, writable by others, or a symbolic link, is
 * not used. Every write to a USB printer is padded with zero bytes to a multiple of 64 bytes
 * (RB_Port_Write still returns the caller's length).
 *
 * When a printer's node exists but cannot be opened, the debug channel (ZORVANE_DEBUG=1) says
 * why: permission denied comes with the udev rule that grants access; a busy printer is
 * usually held by CUPS's usb backend.
 *
 * For tests, two environment variables move the places the USB code looks at:
 * ZORVANE_SYSFS_ROOT stands for /sys and ZORVANE_DEV_ROOT for /dev (a printer's device path is
 * then $ZORVANE_DEV_ROOT/usb/lpN). They are read at every open and listing, and ignored by
 * set-user-ID programs.
 * ------------------------------------------------------------------------------------------- */

/** Opens the USB printer `name` (any of the three forms above) for reading and writing, for
 * this process alone. `status_report_mode` as for RB_Port_OpenCom. Returns the handle or
 * null.
 * @param name the port name
 * @param status_report_mode RB_STATUS_REPORTS_ON when the printer sends status reports, else
 * RB_STATUS_REPORTS_OFF
 * @return the handle, or null on failure (the failure code and text say why)
 */
RB_API RB_HANDLE RB_CALL RB_Port_OpenUsb(const char* name, int32_t status_report_mode);

/** Opens a USB printer for the firmware protocol: like RB_Port_OpenUsb, but without open or
 * close events, without the automatic close and without status reports. The work-enabled flag
 * starts cleared. Returns the handle or null.
 * @param name the port name
 * @return the handle, or null on failure (the failure code and text say why)
 */
RB_API RB_HANDLE RB_CALL RB_Proto_OpenUsb(const char* name);

/** Lists the present USB printers, each normally twice: first every printer in the
 * vendor/product form ("VID:0x0483,PID:0x5720", upper-case hexadecimal, ",MI:%02d" added for a
 * printer function of a composite device), then every printer's device path. The list format
 * and the needed size are those of RB_Port_EnumCom; the needed size covers both parts. Returns
 * the number of names written.
 * @param name_list receives the names (may be null when list_size is 0)
 * @param list_size the size of name_list in bytes
 * @param needed_size receives the size the whole list needs (may be null)
 * @return the number of names written
 */
RB_API int32_t RB_CALL RB_Port_EnumUsb(char* name_list, int32_t list_size, int32_t* needed_size);

/** Lists the present USB printers with what tells them apart to a person, one entry per
 * printer interface whose product string can be read, in the list format of RB_Port_EnumCom.
 * An entry is six fields separated by tabs (0x09): the product/serial name that
 * RB_Port_OpenUsb takes ("Receipt Printer\SN0001", ",MI:%02d" added for a printer function of
 * a composite device; the product and a backslash alone when the device has no serial number),
 * the vendor/product name ("VID:0x0483,PID:0x5720"), the manufacturer, the product, the serial
 * number and the device path. Tabs and line ends inside the device's strings are given as
 * spaces. Two printers of one model differ in their serial numbers.
 * @param list receives the entries (may be null when list_size is 0)
 * @param list_size the size of list in bytes
 * @param needed_size receives the size the whole list needs (may be null)
 * @return the number of entries written
 */
RB_API int32_t RB_CALL RB_Port_EnumUsbPrinters(char* list, int32_t list_size, int32_t* needed_size);

/* ---------------------------------------------------------------------------------------------
 * Bluetooth, Bluetooth LE and Wi-Fi Direct
 *
 * These transports do not exist on this platform; the functions are offered so that programs
 * written for other platforms build and run. None of them examines its arguments.
 * ------------------------------------------------------------------------------------------- */

/** Every one of these opens fails at once: null, after the port-open-failed event was started
 * with (null, address). No device is contacted.
 * @param address the printer's address
 * @param status_report_mode RB_STATUS_REPORTS_ON when the printer sends status reports, else
 * RB_STATUS_REPORTS_OFF
 * @return the handle, or null on failure (the failure code and text say why)
 */
RB_API RB_HANDLE RB_CALL RB_Port_OpenBtSpp(const char* address, int32_t status_report_mode);
/** Described with RB_Port_OpenBtSpp above.
 * @param address the printer's address
 * @param status_report_mode RB_STATUS_REPORTS_ON when the printer sends status reports, else
 * RB_STATUS_REPORTS_OFF
 * @return the handle, or null on failure (the failure code and text say why)
 */
RB_API RB_HANDLE RB_CALL RB_Port_OpenBtBle(const char* address, int32_t status_report_mode);
/** Described with RB_Port_OpenBtSpp above.
 * @param address the printer's address
 * @param status_report_mode RB_STATUS_REPORTS_ON when the printer sends status reports, else
 * RB_STATUS_REPORTS_OFF
 * @return the handle, or null on failure (the failure code and text say why)
 */
RB_API RB_HANDLE RB_CALL RB_Port_OpenBtBleProtoV2(const char* address, int32_t status_report_mode);
/** Described with RB_Port_OpenBtSpp above.
 * @param address the printer's address
 * @param status_report_mode RB_STATUS_REPORTS_ON when the printer sends status reports, else
 * RB_STATUS_REPORTS_OFF
 * @return the handle, or null on failure (the failure code and text say why)
 */
RB_API RB_HANDLE RB_CALL RB_Port_OpenBtBleProtoV3(const char* address, int32_t status_report_mode);

/** The packet send times of a Bluetooth LE protocol-2 handle. No such handle can exist here, so
 * these return 0 (and `values` is not touched) for every handle.
 * @param handle the port handle
 * @return 0
 */
RB_API int RB_CALL RB_Port_ClearBtBleProtoV2PacketSendTimesList(RB_HANDLE handle);
/** Described with RB_Port_ClearBtBleProtoV2PacketSendTimesList above.
 * @param handle the port handle
 * @return 0
 */
RB_API int32_t RB_CALL RB_Port_GetBtBleProtoV2PacketSendTimesListLength(RB_HANDLE handle);
/** Described with RB_Port_ClearBtBleProtoV2PacketSendTimesList above.
 * @param handle the port handle
 * @param values receives the values (untouched here)
 * @param count the number of values wanted
 * @return 0
 */
RB_API int32_t RB_CALL RB_Port_GetBtBleProtoV2PacketSendTimesListValue(RB_HANDLE handle,
                                                                       uint64_t* values,
                                                                       int32_t count);

/** Device listings in the format of RB_Port_EnumCom. They list nothing: 0, and neither the
 * buffer nor `needed_size` is written.
 * @param name_list receives the names (may be null when list_size is 0)
 * @param list_size the size of name_list in bytes
 * @param needed_size receives the size the whole list needs (may be null)
 * @return 0
 */
RB_API int32_t RB_CALL RB_Port_EnumBtDevice(char* name_list, int32_t list_size,
                                            int32_t* needed_size);
/** Described with RB_Port_EnumBtDevice above.
 * @param name_list receives the names (may be null when list_size is 0)
 * @param list_size the size of name_list in bytes
 * @param needed_size receives the size the whole list needs (may be null)
 * @return 0
 */
RB_API int32_t RB_CALL RB_Port_EnumBleDevice(char* name_list, int32_t list_size,
                                             int32_t* needed_size);
/** Described with RB_Port_EnumBtDevice above.
 * @param name_list receives the names (may be null when list_size is 0)
 * @param list_size the size of name_list in bytes
 * @param needed_size receives the size the whole list needs (may be null)
 * @return 0
 */
RB_API int32_t RB_CALL RB_Port_EnumWiFiP2PDevice(char* name_list, int32_t list_size,
                                                 int32_t* needed_size);

/** Wi-Fi Direct connection: never connected. Connect and IsConnected return 0; Disconnect does
 * nothing.
 * @param device_address the device's address (ignored)
 * @param timeout time-out in milliseconds (ignored)
 * @return 0
 */
RB_API int RB_CALL RB_Port_WiFiP2P_Connect(const char* device_address, uint32_t timeout);
/** Described with RB_Port_WiFiP2P_Connect above.
 * @return 0
 */
RB_API int RB_CALL RB_Port_WiFiP2P_IsConnected(void);
/** Described with RB_Port_WiFiP2P_Connect above. */
RB_API void RB_CALL RB_Port_WiFiP2P_Disconnect(void);

/* ---------------------------------------------------------------------------------------------
 * Network printers
 *
 * TCP and UDP ports, the search for printers on the local networks, and the UDP broadcast
 * commands that give a printer a new address, a new name or Wi-Fi credentials. Addresses are
 * IPv4. Broadcasts (discovery, the setting commands, AirKiss) go to 255.255.255.255: run them
 * only on a network meant for them.
 *
 * A UDP port aimed at one host takes datagrams only from that host; one aimed at a broadcast
 * address takes them from anyone but this machine. A datagram larger than the receiving
 * buffer (1024 bytes for a UDP handle) is dropped and said on the debug channel; the port
 * stays open.
 * ------------------------------------------------------------------------------------------- */

/** Opens a TCP connection to `port` of `address` (a dotted quad or a host name), from
 * `local_address` when it is not null or empty (any free local port). The connection attempt
 * gives up after `timeout` ms (0: 5000 ms). Keep-alive probes start after 6 s of silence, every
 * 2 s, and 3 unanswered probes end the connection. With `status_report_mode` non-zero the
 * open waits for the printer's status-report handshake. When the printer closes the
 * connection, or it fails, the handle closes by itself (port-closed event). RB_Port_Close
 * first lets the printer close its side, waiting 3 to 4 s at most. Returns the handle or null.
 *
 * @param local_address the local address to connect from (null or empty: any)
 * @param address the printer's address (a dotted quad or a host name)
 * @param port the TCP port
 * @param timeout connection time-out in milliseconds (0: 5000)
 * @param status_report_mode RB_STATUS_REPORTS_ON when the printer sends status reports, else
 * RB_STATUS_REPORTS_OFF
 * @return the handle, or null on failure (the failure code and text say why)
 */
RB_API RB_HANDLE RB_CALL RB_Port_OpenTcp(const char* local_address, const char* address,
                                         int32_t port, uint32_t timeout,
                                         int32_t status_report_mode);

/** Opens a UDP port for the firmware protocol: bound to `local_address` and `local_port` when
 * either is given ("0.0.0.0" and 0: any; a port without an address fails), sending to
 * `remote_port` (1 to 65535) of `remote_address` (a dotted quad or a host name). No events, no
 * automatic close; the packet checks are off (each datagram is a packet). Returns the handle or
 * null.
 * @param local_address the local address to bind ("0.0.0.0": any)
 * @param local_port the local UDP port (0: any)
 * @param remote_address the address datagrams go to (a dotted quad or a host name)
 * @param remote_port the UDP port datagrams go to (1 to 65535)
 * @return the handle, or null on failure (the failure code and text say why)
 */
RB_API RB_HANDLE RB_CALL RB_Proto_OpenUdp(const char* local_address, int32_t local_port,
                                          const char* remote_address, int32_t remote_port);

/** Called for every answer to a printer search: the local address the answered search was sent
 * from, the printer's MAC address ("AA-BB-CC-DD-EE-FF"), its IPv4 address ("198.51.100.2"),
 * its name (its address when it reports none) and the caller's private data. The texts are
 * valid only during the call. It runs on the search's receive threads, possibly on several at
 * once, and again for every repeated answer: removing duplicates is the caller's task. It
 * should return quickly: while it runs, its receive thread takes no answers, and the search
 * cannot end. */
typedef void(RB_CALL* NetPrinterFoundCallback)(const char* local_ip, const char* mac,
                                               const char* ip, const char* name,
                                               void* private_data);

/** Searches the local networks for printers: broadcasts the two kinds of search request from
 * every local IPv4 address (or from 0.0.0.0 when there is none) every 250 ms, until more than
 * (timeout_ms + 999) / 1000 whole seconds have passed (so at least one round, and 3 to 4 s for
 * 3000 ms), and reports every answer through `on_found`. Setting *cancel to non-zero (with an
 * atomic store) from another thread ends the search within tens of milliseconds; `cancel` may
 * be null and must stay valid during the call. Returns when the search has ended and no
 * callback runs any more.
 * @param timeout_ms how long to search, in milliseconds (rounded up to whole seconds)
 * @param cancel ends the search when set non-zero (may be null)
 * @param on_found called for every answer
 * @param private_data passed to the callback with every call
 */
RB_API void RB_CALL RB_Port_EnumNetPrinter(uint32_t timeout_ms, const int32_t* cancel,
                                           NetPrinterFoundCallback on_found, void* private_data);

/* The UDP setting commands. Each broadcasts one request from a socket bound to
 * `local_address`:`local_port` (either may be empty or 0) to `destination_address`:
 * `destination_port` (normally "255.255.255.255" and 3289), addressed to the printer with MAC
 * address `mac`, and returns 1 as soon as that printer confirms this request. The request is
 * sent at once (also when `total_ms` is 0), then after each `answer_wait_ms` ms without an
 * answer again as long as no more than `total_ms` whole milliseconds have passed; the wait after
 * the last send runs its full `answer_wait_ms`, so the command can take up to about
 * total_ms + answer_wait_ms (1000 and 300: sends at 0, 300, 600, 900 ms, ends by 1200 ms).
 * Returns 0 without an answer, when the port cannot be opened or a send fails.
 * `mac` must be six groups of two hexadecimal digits with one separator between them, such as
 * "00-11-22-AA-BB-CC" or "00:11:22:aa:bb:cc"; any other text is refused (0, nothing sent, the
 * failure text says why). Address texts that do not parse leave the corresponding bytes of the
 * request's default values in place. */

/** Gives the printer a new IPv4 configuration: `mode_flag` 0 asks for a static address (mode
 * bytes 80 08), non-zero for DHCP (00 0C); `address`, `mask` and `gateway` are dotted quads.
 * @param local_address the local IPv4 address to send from (null or empty: any)
 * @param local_port the local UDP port (0: any)
 * @param destination_address the address the request goes to (normally "255.255.255.255")
 * @param destination_port the UDP port the request goes to (normally 3289)
 * @param mac the printer's MAC address (six groups of two hexadecimal digits)
 * @param mode_flag 0 for a static address, non-zero for DHCP
 * @param address the new IPv4 address (dotted quad)
 * @param mask the network mask (dotted quad)
 * @param gateway the gateway (dotted quad)
 * @param answer_wait_ms how long to wait for an answer before sending again, in milliseconds
 * @param total_ms how long to keep sending, in milliseconds
 * @return 1 when the printer confirmed; 0 otherwise
 */
RB_API int RB_CALL RB_UDPBroadcast_ConfigIP(const char* local_address, int32_t local_port,
                                            const char* destination_address,
                                            int32_t destination_port, const char* mac,
                                            int32_t mode_flag, const char* address,
                                            const char* mask, const char* gateway,
                                            uint32_t answer_wait_ms, uint32_t total_ms);

/** Gives the printer a new name: the first 127 bytes of `name`.
 * @param local_address the local IPv4 address to send from (null or empty: any)
 * @param local_port the local UDP port (0: any)
 * @param destination_address the address the request goes to (normally "255.255.255.255")
 * @param destination_port the UDP port the request goes to (normally 3289)
 * @param mac the printer's MAC address (six groups of two hexadecimal digits)
 * @param name the new name (its first 127 bytes)
 * @param answer_wait_ms how long to wait for an answer before sending again, in milliseconds
 * @param total_ms how long to keep sending, in milliseconds
 * @return 1 when the printer confirmed; 0 otherwise
 */
RB_API int RB_CALL RB_UDPBroadcast_ConfigName(const char* local_address, int32_t local_port,
                                              const char* destination_address,
                                              int32_t destination_port, const char* mac,
                                              const char* name, uint32_t answer_wait_ms,
                                              uint32_t total_ms);

/** Makes the printer commit (apply) the configuration it was given.
 * @param local_address the local IPv4 address to send from (null or empty: any)
 * @param local_port the local UDP port (0: any)
 * @param destination_address the address the request goes to (normally "255.255.255.255")
 * @param destination_port the UDP port the request goes to (normally 3289)
 * @param mac the printer's MAC address (six groups of two hexadecimal digits)
 * @param answer_wait_ms how long to wait for an answer before sending again, in milliseconds
 * @param total_ms how long to keep sending, in milliseconds
 * @return 1 when the printer confirmed; 0 otherwise
 */
RB_API int RB_CALL RB_UDPBroadcast_ConfirmConfiguration(const char* local_address,
                                                        int32_t local_port,
                                                        const char* destination_address,
                                                        int32_t destination_port, const char* mac,
                                                        uint32_t answer_wait_ms, uint32_t total_ms);

/** Gives a Wi-Fi printer without a network the network name `ssid` (1 to 32 bytes) and
 * `password` (null or empty for none, at most 64 bytes) by AirKiss; other lengths, and a null
 * `ssid`, are refused at once (0, nothing sent, the failure text says why). It broadcasts from
 * UDP port 10000 to port 10000, the data encoded in datagram lengths, one datagram per 5 ms at
 * most, until the device has answered 20 times with the
 * session's random byte (1), until (timeout_ms + 999) / 1000 whole seconds have passed (0) or
 * until RB_Airkiss_CancelConfig (0, or 1 if the device had answered already). One
 * configuration at a time: a second call waits for the first.
 * @param ssid the network name (1 to 32 bytes)
 * @param password the password (null or empty for none, at most 64 bytes)
 * @param timeout_ms time-out in milliseconds
 * @return 1 when the device answered; 0 otherwise
 */
RB_API int RB_CALL RB_Airkiss_ConfigWireless(const char* ssid, const char* password,
                                             uint32_t timeout_ms);

/** Stops a running AirKiss configuration before its next datagram. Without one running, it has
 * no effect (the next configuration starts afresh). Any thread.
 */
RB_API void RB_CALL RB_Airkiss_CancelConfig(void);

/* ---------------------------------------------------------------------------------------------
 * Raster images, JBIG compression, software barcode and QR symbols
 *
 * Images go to the printer as one bit per dot (1 = black). An image is decoded (the built-in
 * reader for uncompressed BMP files of 1, 4, 8 and 24 bits per pixel; stb_image for PNG of 1
 * to 8 bits a sample, baseline and progressive JPEG, GIF (its first frame) and the other BMP
 * forms; no other format is decoded), brought to the target size, turned into grey
 * (0.299 R + 0.587 G + 0.114 B) and binarised. Before decoding, data shorter than the image
 * its header declares can be (a JPEG without a scan, a PNG whose data chunk cannot inflate to
 * its rows), data that ends before its end marker (JPEG, PNG, GIF), PNG of 16 bits a sample,
 * and images whose decoding would take more than 512 MiB, are refused (0, nothing sent, the
 * failure text says why). A file is read only when it is a regular file (not a FIFO, device
 * or folder) of 1 byte to 2 GiB - 1, its size checked before it is read.
 *
 * Target size (target_width w, target_height h, image W x H): both positive, exactly w x h;
 * only w positive, w x (H * w / W); only h positive, (W * h / H) x h; neither, W x H. The
 * divisions drop the fraction (400 x 300 with w = 384 gives 384 x 288). Any other size than
 * the image's own is reached by bicubic resampling.
 *
 * Binarisation methods:
 *   0  ordered dithering with a 16 x 16 threshold matrix (white never prints, black always)
 *   1  threshold at the image's mean grey: darker than the mean prints (so a uniform image
 *      prints nothing)
 *   2  serpentine error diffusion (a 12-neighbour kernel over two rows, weights / 44)
 *
 * Compression methods (the raster command forms):
 *   0  strips of up to 24 rows: 1D 76 30 00 rL rH kL kH, then r x k bytes (r bytes per row,
 *      k rows)
 *   1  one command per row: 1F 28 50 pL pH, then either N and N/2 (byte value, run length)
 *      pairs when that is shorter than the row, or 00 and the r raw row bytes
 *   2  strips of up to 255 rows, each a JBIG1 (T.85) entity of width 8 x r:
 *      1F 28 4A pL pH wL wH k, then the entity (p = entity length + 3, w = 8 x r)
 *
 * Pixel formats of raw pixels (rows `stride` bytes apart):
 *   1  1 bit per dot, most significant bit first, 1 = black
 *   2  1 bit per dot, least significant bit first, 1 = black
 *   3  8-bit grey          4  R, G, B          5  B, G, R
 *   6  A, R, G, B          7  R, G, B, A       8  A, B, G, R       9  B, G, R, A
 * Alpha is laid over white (alpha 0 prints nothing). Bits beyond the width in each row are
 * cleared before sending. `data_size` is the number of bytes readable at `pixels`: a call
 * whose rows (stride x (height - 1) plus the last row; formats 1 and 2 need whole strides)
 * do not fit in it fails.
 *
 * The printing calls build the whole command stream first and send it with one write: they
 * return 1 when the port accepted every byte, and 0 and send nothing for a bad handle, an
 * unknown method or format, data that no decoder accepts (truncated files and headers that
 * claim more than the data holds included), a target size that is not positive, an image
 * larger than 2^27 pixels at any step, or a row too long for a command's length fields.
 * ------------------------------------------------------------------------------------------- */

/* The binarisation methods, compression methods and pixel formats above, by name. */
#define RB_BINARIZATION_DITHER 0
#define RB_BINARIZATION_THRESHOLD 1
#define RB_BINARIZATION_ERROR_DIFFUSION 2
#define RB_COMPRESSION_NONE 0
#define RB_COMPRESSION_RUN_LENGTH 1
#define RB_COMPRESSION_JBIG 2
#define RB_PIXEL_FORMAT_MONO_MSB_FIRST 1
#define RB_PIXEL_FORMAT_MONO_LSB_FIRST 2
#define RB_PIXEL_FORMAT_GREY8 3
#define RB_PIXEL_FORMAT_RGB 4
#define RB_PIXEL_FORMAT_BGR 5
#define RB_PIXEL_FORMAT_ARGB 6
#define RB_PIXEL_FORMAT_RGBA 7
#define RB_PIXEL_FORMAT_ABGR 8
#define RB_PIXEL_FORMAT_BGRA 9

/** Prints an encoded image held in memory (`data_size` bytes at `data`).
 * @param handle the port handle
 * @param target_width target width in dots (0 or less: from the height or the image)
 * @param target_height target height in dots (0 or less: from the width or the image)
 * @param data the bytes
 * @param data_size the number of bytes readable at the data
 * @param binarization_method an RB_BINARIZATION_* method
 * @param compression_method an RB_COMPRESSION_* form
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintRasterImageFromData(RB_HANDLE handle, int32_t target_width,
                                                   int32_t target_height, const void* data,
                                                   int32_t data_size, int32_t binarization_method,
                                                   int32_t compression_method);

/** Prints an image file (UTF-8 path); an empty or unreadable file fails.
 * @param handle the port handle
 * @param target_width target width in dots (0 or less: from the height or the image)
 * @param target_height target height in dots (0 or less: from the width or the image)
 * @param path the file path (UTF-8)
 * @param binarization_method an RB_BINARIZATION_* method
 * @param compression_method an RB_COMPRESSION_* form
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintRasterImageFromFile(RB_HANDLE handle, int32_t target_width,
                                                   int32_t target_height, const char* path,
                                                   int32_t binarization_method,
                                                   int32_t compression_method);

/** Prints raw pixels at their own size (no scaling).
 * @param handle the port handle
 * @param pixels the raw pixels
 * @param data_size the number of bytes readable at pixels
 * @param width width in dots
 * @param height height in dots
 * @param stride bytes from the start of one row to the next
 * @param pixel_format an RB_PIXEL_FORMAT_* format
 * @param binarization_method an RB_BINARIZATION_* method
 * @param compression_method an RB_COMPRESSION_* form
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Pos_PrintRasterImageFromPixels(
    RB_HANDLE handle, const void* pixels, int32_t data_size, int32_t width, int32_t height,
    int32_t stride, int32_t pixel_format, int32_t binarization_method, int32_t compression_method);

/** JBIG: raw pixels (formats and methods as above) to one JBIG1 bi-level image entity as
 * JBIG-KIT's T.85 encoder writes it (options 0, 128-line stripes), exactly `width` dots wide.
 * No handle. The length of the entity, or 0 on failure.
 * @param pixels the raw pixels
 * @param data_size the number of bytes readable at the data
 * @param width width in dots
 * @param height height in dots
 * @param stride bytes from the start of one row to the next
 * @param pixel_format an RB_PIXEL_FORMAT_* format
 * @param binarization_method an RB_BINARIZATION_* method
 * @return the length of the entity, or 0 on failure
 */
RB_API int32_t RB_CALL RB_Image_GetCompressToJBIGDataLength(const void* pixels, int32_t data_size,
                                                            int32_t width, int32_t height,
                                                            int32_t stride, int32_t pixel_format,
                                                            int32_t binarization_method);

/** The entity itself into `buffer`: its length when all of it fitted into `capacity` bytes,
 * else 0 with the buffer untouched (a buffer one byte short fails).
 * @param pixels the raw pixels
 * @param data_size the number of bytes readable at the data
 * @param width width in dots
 * @param height height in dots
 * @param stride bytes from the start of one row to the next
 * @param pixel_format an RB_PIXEL_FORMAT_* format
 * @param binarization_method an RB_BINARIZATION_* method
 * @param buffer receives the entity
 * @param capacity the size of buffer in bytes
 * @return the length of the entity, or 0 when it failed or did not fit
 */
RB_API int32_t RB_CALL RB_Image_GetCompressToJBIGDataBytes(const void* pixels, int32_t data_size,
                                                           int32_t width, int32_t height,
                                                           int32_t stride, int32_t pixel_format,
                                                           int32_t binarization_method,
                                                           uint8_t* buffer, int32_t capacity);

/** Decodes an entity to learn its size: 1 and the size, or 0 and 0 x 0 for data that does not
 * decode completely (empty, corrupt, truncated, wider than 10920 dots). The outputs are always
 * written (when not null).
 * @param data the bytes
 * @param data_size the number of bytes readable at the data
 * @param width receives the width (may be null)
 * @param height receives the height (may be null)
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Image_DecodeImageSizeFromJBIGData(const void* data, int32_t data_size,
                                                        int32_t* width, int32_t* height);

/** Decodes an entity into width x height 32-bit values, row after row, `black_colour` where a
 * dot is set and `white_colour` elsewhere. `pixels` must hold width x height values: learn the
 * size first with RB_Image_DecodeImageSizeFromJBIGData. 1 on success; 0, 0 x 0 and nothing
 * written otherwise.
 * @param data the bytes
 * @param data_size the number of bytes readable at the data
 * @param white_colour the value of a white dot
 * @param black_colour the value of a black dot
 * @param pixels receives width x height values
 * @param width receives the width (may be null)
 * @param height receives the height (may be null)
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Image_DecodeRGBAImageFromJBIGData(const void* data, int32_t data_size,
                                                        uint32_t white_colour,
                                                        uint32_t black_colour, uint32_t* pixels,
                                                        int32_t* width, int32_t* height);

/* Software barcodes. No handle. `text` is 1 to 200 bytes. Types:
 *   0 UPC-A (11 digits used, check digit added)   1 UPC-E (6-digit body, number system 0)
 *   2 EAN-13 (12 digits, or 13 with the check replaced)   3 EAN-8 (7, or 8 likewise)
 *   4 Code 39 (0-9 A-Z - . space $ / + %)   5 Interleaved 2 of 5 (odd count: leading 0)
 *   6 Codabar (A start and stop added when missing)   7 Code 93 (full ASCII, C and K checks)
 *   8 Code 128 (automatic code sets)   9 Code 11 (C check; K check above 9 characters)
 *  10 MSI   11 Code 128 with caller's code sets (bytes 0x90 FNC3, 0x91 FNC2, 0x92 SHIFT,
 *     0x93 code C, 0x94 code B, 0x95 code A, 0x96 FNC1; a first byte 0x97/0x98/0x99 picks
 *     start A/B/C)   12 GS1-128 (FNC1 after the start)   13 Interleaved 2 of 5 with check
 *  14 Code 39 full ASCII with mod-43 check   15 Code 39 full ASCII
 *  16/17 EAN-13 + 2/5-digit add-on   18/19 EAN-8 + 2/5   21/22 UPC-A + 2/5   23/24 UPC-E + 2/5
 *  26 MSI with mod-10 check digit (1 to 18 digits)   28 ITF-14 in a bearer box
 *  29 Code 128 of 13 to 100 digits with a GTIN check digit (over the first 13) appended
 * Types 20, 25, 27 and every other number are not assigned.
 *
 * The bar row starts with the first bar (no quiet zone, no text), one narrow element is
 * `unit_width` pixels, wide elements three; Code 39, Codabar, Code 11 and Interleaved 2 of 5
 * rows end with one narrow space. Rows are cut at 2000 pixels. Type 28 adds a 10-pixel bearer
 * box with 20 pixels of quiet zone inside on each side (60 pixels in all). */

/* The software barcode types above, by name. */
#define RB_BARCODE_UPCA 0
#define RB_BARCODE_UPCE 1
#define RB_BARCODE_EAN13 2
#define RB_BARCODE_EAN8 3
#define RB_BARCODE_CODE39 4
#define RB_BARCODE_ITF 5
#define RB_BARCODE_CODABAR 6
#define RB_BARCODE_CODE93 7
#define RB_BARCODE_CODE128 8
#define RB_BARCODE_CODE11 9
#define RB_BARCODE_MSI 10
#define RB_BARCODE_CODE128_MANUAL 11
#define RB_BARCODE_GS1_128 12
#define RB_BARCODE_ITF_CHECK 13
#define RB_BARCODE_CODE39_FULL_ASCII_CHECK 14
#define RB_BARCODE_CODE39_FULL_ASCII 15
#define RB_BARCODE_EAN13_ADDON2 16
#define RB_BARCODE_EAN13_ADDON5 17
#define RB_BARCODE_EAN8_ADDON2 18
#define RB_BARCODE_EAN8_ADDON5 19
#define RB_BARCODE_UPCA_ADDON2 21
#define RB_BARCODE_UPCA_ADDON5 22
#define RB_BARCODE_UPCE_ADDON2 23
#define RB_BARCODE_UPCE_ADDON5 24
#define RB_BARCODE_MSI_MOD10 26
#define RB_BARCODE_ITF14 28
#define RB_BARCODE_CODE128_GTIN 29

/** The width in pixels of the symbol, or 0 when the text, type or unit width (below 1) is
 * rejected.
 * @param type the software barcode type (RB_BARCODE_*)
 * @param unit_width the width of a narrow element in pixels (1 or more)
 * @param text zero-terminated text
 * @return the width in pixels, or 0 for a rejected text, type or unit width
 */
RB_API int32_t RB_CALL RB_Barcode_GetBarcodeWidth(int32_t type, int32_t unit_width,
                                                  const char* text);

/** The symbol as width x height 32-bit pixels, `bar_colour` on bars and `background_colour`
 * elsewhere, every row the same (type 28: with its box). 1 on success with the size written;
 * 0 and nothing written for a rejected text, type or unit width, a height below 1, a null
 * pointer, or a capacity (in bytes) below 4 x width x height.
 * @param type the software barcode type (RB_BARCODE_*)
 * @param unit_width the width of a narrow element in pixels (1 or more)
 * @param height the height in pixels (1 or more)
 * @param background_colour the value of background pixels
 * @param bar_colour the value of bar pixels
 * @param text zero-terminated text
 * @param pixels receives the symbol, width x height values
 * @param capacity the size of pixels in bytes
 * @param width receives the width
 * @param out_height receives the height
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Barcode_GetBarcodeRGBAData(int32_t type, int32_t unit_width, int32_t height,
                                                 uint32_t background_colour, uint32_t bar_colour,
                                                 const char* text, uint32_t* pixels,
                                                 int32_t capacity, int32_t* width,
                                                 int32_t* out_height);

/* Error-correction levels of the software QR codes (RB_Qrcode_*). */
#define RB_QRCODE_LEVEL_L 0
#define RB_QRCODE_LEVEL_M 1
#define RB_QRCODE_LEVEL_Q 2
#define RB_QRCODE_LEVEL_H 3

/** QR code of the whole text in 8-bit mode through libqrencode, at `version` (0 = the smallest
 * that fits, 1 to 40) and error-correction `level` (0 L, 1 M, 2 Q, 3 H). The width in
 * modules (21 for version 1), or 0 when the symbol cannot be made. No quiet zone.
 * @param text zero-terminated text
 * @param version the QR version, 1 to 40 (0: the smallest that fits)
 * @param level the error-correction level (RB_QRCODE_LEVEL_*)
 * @return the width in modules, or 0 when the symbol cannot be made
 */
RB_API int32_t RB_CALL RB_Qrcode_GetQrcodeWidth(const char* text, int32_t version, int32_t level);

/** The QR symbol, one 32-bit pixel per module, `dark_colour` on dark modules. 1 on success with
 * width and height (the module count) written; 0 and nothing written when the symbol cannot
 * be made, a pointer is null or the capacity (in bytes) is below 4 x width x width.
 * @param text zero-terminated text
 * @param version the QR version, 1 to 40 (0: the smallest that fits)
 * @param level the error-correction level (RB_QRCODE_LEVEL_*)
 * @param light_colour the value of light modules
 * @param dark_colour the value of dark modules
 * @param pixels receives the symbol, one value per module
 * @param capacity the size of pixels in bytes
 * @param width receives the width in modules
 * @param height receives the height in modules
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Qrcode_GetQrcodeRGBAData(const char* text, int32_t version, int32_t level,
                                               uint32_t light_colour, uint32_t dark_colour,
                                               uint32_t* pixels, int32_t capacity, int32_t* width,
                                               int32_t* height);

/* ---------------------------------------------------------------------------------------------
 * Page mode
 *
 * The printer composes a page (its own print area and direction) and prints it in one go. Each
 * drawing call measures its element from the settings this handle last sent successfully
 * (text size and scale, barcode unit width, height and readable text, page area and
 * direction), resolves x and y inside the page area, sends the absolute print position
 * (1B 24 xL xH, then 1D 24 yL yH) and then the element with the receipt command.
 *
 * Positions: -1 is the start of the axis, -2 centres the element, -3 puts it against the far
 * end; any other value is used unchanged. For directions 1 and 3 x is aligned along the page
 * height and y along its width. The element is clamped to the page area's width and height
 * for the alignment. Before a page area is set both are 0, so the codes resolve to 0.
 *
 * Text, barcodes and QR codes: the three commands run in turn, each only when the one before
 * succeeded; 1 only when all three did. Text is sent at its baseline (y + text height - text
 * baseline offset) and measured up to its first control character; byte text is measured as
 * UTF-8 (text that is not UTF-8 is sent at the caller's x and y). Barcodes are sent at the
 * bottom of their bars (y + height + readable text above - 1); images at their bottom row
 * (y + height - 1). These adjustments apply only to a y of 0 or more.
 * Images: the result is that of the image command (the graphics-buffer form); nothing at all
 * is sent when the image cannot be read, sized or binarised. A null text, data or path
 * returns 0 and sends nothing.
 * ------------------------------------------------------------------------------------------- */

/* Position codes of the page-mode drawing calls, and the directions of
 * RB_Page_SetPageDrawDirection (the printer's: where the page's first line starts). */
#define RB_PAGE_POSITION_START (-1)
#define RB_PAGE_POSITION_CENTER (-2)
#define RB_PAGE_POSITION_END (-3)
#define RB_PAGE_DIRECTION_LEFT_TO_RIGHT 0
#define RB_PAGE_DIRECTION_BOTTOM_TO_TOP 1
#define RB_PAGE_DIRECTION_RIGHT_TO_LEFT 2
#define RB_PAGE_DIRECTION_TOP_TO_BOTTOM 3

/** 1B 4C.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_SelectPageMode(RB_HANDLE handle);

/** 1B 53.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_ExitPageMode(RB_HANDLE handle);

/** Prints the page: 1B 0C.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_PrintPage(RB_HANDLE handle);

/** Clears the page: 18.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_ClearPage(RB_HANDLE handle);

/** 1B 57 and the four values as 16-bit little-endian values; remembered for layout on success.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param width the page area width in dots
 * @param height the page area height in dots
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_SetPageArea(RB_HANDLE handle, int32_t x, int32_t y, int32_t width,
                                       int32_t height);

/** 1B 54 n; remembered for layout on success.
 * @param handle the port handle
 * @param direction an RB_PAGE_DIRECTION_* value
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_SetPageDrawDirection(RB_HANDLE handle, int32_t direction);

/** Movement unit, page mode, page area, direction 0, line height 32, character spacings 0,
 * text scale 0, barcode unit width 2, height 60, readable text below in font 0, each by its
 * own call; stops at the first that fails (0). 1 when all succeeded.
 * @param handle the port handle
 * @param horizontal_unit the horizontal movement unit
 * @param vertical_unit the vertical movement unit
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param width width in dots
 * @param height height in dots
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_SelectPageModeEx(RB_HANDLE handle, int32_t horizontal_unit,
                                            int32_t vertical_unit, int32_t x, int32_t y,
                                            int32_t width, int32_t height);

/** Byte text, sent as RB_Pos_PrintText sends it.
 * @param handle the port handle
 * @param x horizontal position in dots, or an RB_PAGE_POSITION_* code
 * @param y vertical position in dots
 * @param text zero-terminated text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_DrawText(RB_HANDLE handle, int32_t x, int32_t y, const char* text);

/** UTF-16 text converted as by the RB_Pos_PrintTextIn... call of the same encoding.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_DrawTextInGBK(RB_HANDLE handle, int32_t x, int32_t y,
                                         const char16_t* text);
/** Described with RB_Page_DrawTextInGBK above.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_DrawTextInBIG5(RB_HANDLE handle, int32_t x, int32_t y,
                                          const char16_t* text);
/** Described with RB_Page_DrawTextInGBK above.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_DrawTextInEUCKR(RB_HANDLE handle, int32_t x, int32_t y,
                                           const char16_t* text);
/** Described with RB_Page_DrawTextInGBK above.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_DrawTextInShiftJIS(RB_HANDLE handle, int32_t x, int32_t y,
                                              const char16_t* text);
/** Described with RB_Page_DrawTextInGBK above.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_DrawTextInUTF8(RB_HANDLE handle, int32_t x, int32_t y,
                                          const char16_t* text);

/** A barcode by RB_Pos_PrintBarcode. Types 0-8 and 65-73 are measured with the software bar
 * row of the same symbology; other types measure 0 wide.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param barcode_type the printer barcode type (RB_POS_BARCODE_*)
 * @param data zero-terminated data
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_DrawBarcode(RB_HANDLE handle, int32_t x, int32_t y, int32_t barcode_type,
                                       const char* data);

/** A QR code by RB_Pos_PrintQRCode, measured at `version` and level (1 L to 4 H).
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param version the QR version, passed through
 * @param error_correction_level the error-correction level, RB_POS_QR_LEVEL_L to RB_POS_QR_LEVEL_H
 * @param data zero-terminated data
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_DrawQRCode(RB_HANDLE handle, int32_t x, int32_t y, int32_t version,
                                      int32_t error_correction_level, const char* data);

/** Raster images, decoded, sized and binarised as for RB_Pos_PrintRasterImageFromData.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param target_width target width in dots (0 or less: from the height or the image)
 * @param target_height target height in dots (0 or less: from the width or the image)
 * @param data the bytes
 * @param data_size the number of bytes readable at the data
 * @param binarization_method an RB_BINARIZATION_* method
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_DrawRasterImageFromData(RB_HANDLE handle, int32_t x, int32_t y,
                                                   int32_t target_width, int32_t target_height,
                                                   const void* data, int32_t data_size,
                                                   int32_t binarization_method);
/** Described with RB_Page_DrawRasterImageFromData above.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param target_width target width in dots (0 or less: from the height or the image)
 * @param target_height target height in dots (0 or less: from the width or the image)
 * @param path the file path (UTF-8)
 * @param binarization_method an RB_BINARIZATION_* method
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_DrawRasterImageFromFile(RB_HANDLE handle, int32_t x, int32_t y,
                                                   int32_t target_width, int32_t target_height,
                                                   const char* path, int32_t binarization_method);
/** Described with RB_Page_DrawRasterImageFromData above.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param pixels the raw pixels
 * @param data_size the number of bytes readable at the data
 * @param width width in dots
 * @param height height in dots
 * @param stride bytes from the start of one row to the next
 * @param pixel_format an RB_PIXEL_FORMAT_* format
 * @param binarization_method an RB_BINARIZATION_* method
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_DrawRasterImageFromPixels(RB_HANDLE handle, int32_t x, int32_t y,
                                                     const void* pixels, int32_t data_size,
                                                     int32_t width, int32_t height, int32_t stride,
                                                     int32_t pixel_format,
                                                     int32_t binarization_method);

/** A filled rectangle: 1F 28 52 0A 00, the corners (x, y) and (x + width - 1, y + height - 1)
 * as 16-bit big-endian values, the colour's low byte, 01.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param width width in dots
 * @param height height in dots
 * @param colour the colour code, passed through
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_DrawRect(RB_HANDLE handle, int32_t x, int32_t y, int32_t width,
                                    int32_t height, int32_t colour);

/** A box: the rectangle in `colour`, then the inside, `border_width` (low byte) dots in, in the
 * other colour (1 for colour 0, else 0). The result is that of the inside.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param width width in dots
 * @param height height in dots
 * @param border_width the border width in dots
 * @param colour the colour code, passed through
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Page_DrawBox(RB_HANDLE handle, int32_t x, int32_t y, int32_t width,
                                   int32_t height, int32_t border_width, int32_t colour);

/* ---------------------------------------------------------------------------------------------
 * Label mode
 *
 * The label printer's own commands, each written with one call through the handle's label
 * printer (its own write timeout). 1 when the port accepted the whole command; 0 for a null or
 * unknown handle, a short write (nothing is retried), a text that cannot be converted, or a
 * null text, data or path (then nothing is sent). 16-bit fields are little-endian and keep the
 * low 16 bits; one-byte fields keep the low byte. Text and symbol data end with one zero byte.
 * p3 to p7, rotation, print parameter and colours are passed through for the printer.
 * ------------------------------------------------------------------------------------------- */

/** 1F 28 4C 01 00 31.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_EnableLabelMode(RB_HANDLE handle);

/** 1F 28 4C 01 00 00.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DisableLabelMode(RB_HANDLE handle);

/** Calibrates the label sensor: 1F 63.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_CalibrateLabel(RB_HANDLE handle);

/** Feeds to the next label: 1A 0C 30.
 * @param handle the port handle
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_FeedLabel(RB_HANDLE handle);

/** 1A 5B 01 x y width height (16-bit) rotation (8).
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param width the page width in dots
 * @param height the page height in dots
 * @param rotation the rotation, passed through
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_PageBegin(RB_HANDLE handle, int32_t x, int32_t y, int32_t width,
                                      int32_t height, int32_t rotation);

/** 1A 4F 01 parameter (8).
 * @param handle the port handle
 * @param print_parameter the print parameter, passed through
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_PagePrint(RB_HANDLE handle, int32_t print_parameter);

/** 1A 54 01 x y p3 p4 (16-bit), the text bytes, 00.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param p3 printer parameter, passed through
 * @param p4 printer parameter, passed through
 * @param text zero-terminated text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawText(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3, int32_t p4,
                                     const char* text);

/** As RB_Label_DrawText with exactly `length` bytes of `data`.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param p3 printer parameter, passed through
 * @param p4 printer parameter, passed through
 * @param data the bytes
 * @param length the number of bytes
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawTextInBytes(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3,
                                            int32_t p4, const void* data, int32_t length);

/** As RB_Label_DrawText with UTF-16 text converted as a whole to the named encoding.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param p3 printer parameter, passed through
 * @param p4 printer parameter, passed through
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawTextInGBK(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3,
                                          int32_t p4, const char16_t* text);
/** Described with RB_Label_DrawTextInGBK above.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param p3 printer parameter, passed through
 * @param p4 printer parameter, passed through
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawTextInBIG5(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3,
                                           int32_t p4, const char16_t* text);
/** Described with RB_Label_DrawTextInGBK above.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param p3 printer parameter, passed through
 * @param p4 printer parameter, passed through
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawTextInEUCKR(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3,
                                            int32_t p4, const char16_t* text);
/** Described with RB_Label_DrawTextInGBK above.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param p3 printer parameter, passed through
 * @param p4 printer parameter, passed through
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawTextInShiftJIS(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3,
                                               int32_t p4, const char16_t* text);
/** Described with RB_Label_DrawTextInGBK above.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param p3 printer parameter, passed through
 * @param p4 printer parameter, passed through
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawTextInUTF8(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3,
                                           int32_t p4, const char16_t* text);

/** First 1D 48 n (n = readable_text_position) through the receipt printer, its result ignored;
 * then 1A 30 00 x y (16-bit) p3 p5 p6 p7 (8), the data, 00. The result is the label command's.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param p3 printer parameter, passed through
 * @param readable_text_position an RB_READABLE_TEXT_* position
 * @param p5 printer parameter, passed through
 * @param p6 printer parameter, passed through
 * @param p7 printer parameter, passed through
 * @param data zero-terminated data
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawBarcode(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3,
                                        int32_t readable_text_position, int32_t p5, int32_t p6,
                                        int32_t p7, const char* data);

/** 1A 31 00 p3 p4 (8) x y (16-bit) p5 p6 (8), the text, 00.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param p3 printer parameter, passed through
 * @param p4 printer parameter, passed through
 * @param p5 printer parameter, passed through
 * @param p6 printer parameter, passed through
 * @param text zero-terminated text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawQRCode(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3,
                                       int32_t p4, int32_t p5, int32_t p6, const char* text);

/** As RB_Label_DrawQRCode with exactly `length` bytes of `data`.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param p3 printer parameter, passed through
 * @param p4 printer parameter, passed through
 * @param p5 printer parameter, passed through
 * @param p6 printer parameter, passed through
 * @param data the bytes
 * @param length the number of bytes
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawQRCodeInBytes(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3,
                                              int32_t p4, int32_t p5, int32_t p6, const void* data,
                                              int32_t length);

/** As RB_Label_DrawQRCode with UTF-16 text converted to UTF-8.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param p3 printer parameter, passed through
 * @param p4 printer parameter, passed through
 * @param p5 printer parameter, passed through
 * @param p6 printer parameter, passed through
 * @param text zero-terminated UTF-16 text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawQRCodeInUTF8(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3,
                                             int32_t p4, int32_t p5, int32_t p6,
                                             const char16_t* text);

/** 1A 31 01 p3 p5 p4 (8, p5 before p4) x y (16-bit) p6 p7 (8), the text, 00.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param p3 printer parameter, passed through
 * @param p4 printer parameter, passed through
 * @param p5 printer parameter, passed through
 * @param p6 printer parameter, passed through
 * @param p7 printer parameter, passed through
 * @param text zero-terminated text
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawPDF417Code(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3,
                                           int32_t p4, int32_t p5, int32_t p6, int32_t p7,
                                           const char* text);

/** 1A 5C 01 x0 y0 x1 y1 line_width (16-bit) colour (8).
 * @param handle the port handle
 * @param x0 x of the start
 * @param y0 y of the start
 * @param x1 x of the end
 * @param y1 y of the end
 * @param line_width the line width in dots
 * @param colour the colour code, passed through
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawLine(RB_HANDLE handle, int32_t x0, int32_t y0, int32_t x1,
                                     int32_t y1, int32_t line_width, int32_t colour);

/** 1A 2A 00 x y (x + width) (y + height) (16-bit) colour (8).
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param width width in dots
 * @param height height in dots
 * @param colour the colour code, passed through
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawRect(RB_HANDLE handle, int32_t x, int32_t y, int32_t width,
                                     int32_t height, int32_t colour);

/** 1A 26 01 x y (x + width) (y + height) border_width (16-bit) colour (8).
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param width width in dots
 * @param height height in dots
 * @param border_width the border width in dots
 * @param colour the colour code, passed through
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawBox(RB_HANDLE handle, int32_t x, int32_t y, int32_t width,
                                    int32_t height, int32_t border_width, int32_t colour);

/** Images, decoded, sized and binarised as for the receipt raster images (raw pixels are not
 * scaled). r = bytes per row (the stride for pixel formats 1 and 2, else (width + 7) / 8),
 * n = rows. Compression 0: 1A 21 01 x y (8 x r) n (16-bit) 00 00 and the r x n bytes.
 * Compression 2: 1A 21 FF x y (8 x r) n (16-bit), the length (32-bit little-endian) of one
 * JBIG (T.85) entity of the whole bitmap, then the entity. Other compression methods, and any
 * image failure, return 0 and send nothing.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param target_width target width in dots (0 or less: from the height or the image)
 * @param target_height target height in dots (0 or less: from the width or the image)
 * @param data the bytes
 * @param data_size the number of bytes readable at the data
 * @param binarization_method an RB_BINARIZATION_* method
 * @param compression_method an RB_COMPRESSION_* form
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawImageFromData(RB_HANDLE handle, int32_t x, int32_t y,
                                              int32_t target_width, int32_t target_height,
                                              const void* data, int32_t data_size,
                                              int32_t binarization_method,
                                              int32_t compression_method);
/** Described with RB_Label_DrawImageFromData above.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param target_width target width in dots (0 or less: from the height or the image)
 * @param target_height target height in dots (0 or less: from the width or the image)
 * @param path the file path (UTF-8)
 * @param binarization_method an RB_BINARIZATION_* method
 * @param compression_method an RB_COMPRESSION_* form
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawImageFromFile(RB_HANDLE handle, int32_t x, int32_t y,
                                              int32_t target_width, int32_t target_height,
                                              const char* path, int32_t binarization_method,
                                              int32_t compression_method);
/** Described with RB_Label_DrawImageFromData above.
 * @param handle the port handle
 * @param x horizontal position in dots
 * @param y vertical position in dots
 * @param pixels the raw pixels
 * @param data_size the number of bytes readable at the data
 * @param width width in dots
 * @param height height in dots
 * @param stride bytes from the start of one row to the next
 * @param pixel_format an RB_PIXEL_FORMAT_* format
 * @param binarization_method an RB_BINARIZATION_* method
 * @param compression_method an RB_COMPRESSION_* form
 * @return 1 on success; 0 on failure (the failure code and text say why)
 */
RB_API int RB_CALL RB_Label_DrawImageFromPixels(RB_HANDLE handle, int32_t x, int32_t y,
                                                const void* pixels, int32_t data_size,
                                                int32_t width, int32_t height, int32_t stride,
                                                int32_t pixel_format, int32_t binarization_method,
                                                int32_t compression_method);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZORVANE_ZORVANE_H */
