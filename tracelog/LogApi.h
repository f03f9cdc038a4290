#pragma once

// The entry points of libLog.so, the tracing library, for a library that
// loads it by name ("Log.dll" gives libLog.so) and looks them up. None of
// them throws; every text may be null.

#ifdef __cplusplus
extern "C" {
#endif

// Reads the log folder from the environment (SECS_LOG_DIR, see the README)
// and creates it. 0 when the folder is ready, -1 otherwise.
typedef int (*log_init_proc)(void);

// Closes the open log files; the next record reads the folder again. 0.
typedef int (*log_release_proc)(void);

// Reserved for commands to the library; none is defined, so -1.
typedef int (*log_cmd_proc)(const char* command);

// Writes one record as one line to the file of the connection for today:
// local time with milliseconds, connection, category, subtitle and the
// length bytes of data, tab-separated, with non-printable bytes escaped as
// \xHH and the backslash as \\. data is read only during the call; a null
// data or a negative length writes no data. 0 when written, -1 otherwise.
typedef int (*log_info_proc)(const char* connection, const char* subtitle, const char* category,
                             const void* data, int length);

#ifdef __cplusplus
}
#endif
