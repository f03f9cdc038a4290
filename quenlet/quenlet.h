#ifndef QUENLET_H
#define QUENLET_H

/*
 * Quenlet: a plain C interface to the HSMS engine (libHalvane.so).
 *
 * A program creates a communication object, sets its callbacks, starts it
 * as the active or the passive side of one HSMS session and sends SECS-II
 * messages whose bodies are data objects. A data object holds SEMI E5 item
 * bytes: items are appended one by one with typed values and read back one
 * by one, depth-first, with a position that the program keeps.
 *
 * Threads: received messages and state changes are reported on the
 * engine's threads, at most two at a time: one received message and one
 * state. Every function may be called from any thread; one data
 * object is used by one thread at a time. A communication object may be
 * released while other threads are inside its sends (see
 * QL_ReleaseCommObject).
 *
 * Memory: data objects belong to the program, also those handed to the
 * receive callback and to the caller of QL_SendSyncMessage, and are deleted
 * with QL_DelereDataObject. Value copies that QL_DataItemGetNext hands out
 * belong to their data object.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define QL_API __attribute__((visibility("default")))
#else
#define QL_API
#endif

/* Result codes. 0 is success; every other code a function may return is
 * either one of these or the engine's or the transport's, passed up
 * unchanged, for example 39013 (the object is being released: every send
 * begun after QL_ReleaseCommObject began, and every send it ended, returns
 * it), 39016 (out of memory), 39020 (no reply within T3),
 * 39022 (the transaction was rejected), 39023 (a synchronous send from the
 * callback of a state the transport reports, QL_STATE_CONNECT,
 * QL_STATE_LISTEN or a disconnection: on its receive thread such a send
 * could never read its reply; nothing was sent), 39024 (the body is larger than one message can carry, 64 MiB),
 * 39025 (the connection ended before the reply came), 27012 (no session
 * connected, or the send failed: a frame that makes no progress for T8 ends
 * the connection; also a reply to a message of a connection that has
 * ended, which is sent nowhere). */
#define QL_ERR_NULL_HANDLE 80   /* null communication object, data object or info */
#define QL_ERR_NO_ENGINE 100    /* no engine library; in a walk: a null argument */
#define QL_ERR_BAD_HEADER 101   /* walk: an item header without length bytes */
#define QL_ERR_OUT_OF_RANGE 102 /* walk: position or item outside the data */
#define QL_END_OF_DATA 103      /* walk: the position is at the end of the data */

/* Connection states handed to QL_StateCallback. */
#define QL_STATE_DISCONNECT 1
#define QL_STATE_LISTEN 2 /* also any state the engine names otherwise */
#define QL_STATE_CONNECT 3
#define QL_STATE_SELECT 4

/* Item types. Values travel in host byte order: one byte per element for
 * BINARY, BOOLEAN, ASCII, I1 and U1, int16_t/uint16_t for I2/U2,
 * int32_t/uint32_t for I4/U4, int64_t/uint64_t for I8/U8, float for F4 and
 * double for F8. A list item carries no values: its count is the number of
 * items appended after it that belong to it. */
#define QL_TYPE_LIST 1
#define QL_TYPE_BINARY 2
#define QL_TYPE_BOOLEAN 3
#define QL_TYPE_ASCII 4
#define QL_TYPE_I1 16
#define QL_TYPE_I2 17
#define QL_TYPE_I4 18
#define QL_TYPE_I8 19
#define QL_TYPE_F8 32
#define QL_TYPE_F4 33
#define QL_TYPE_U1 48
#define QL_TYPE_U2 49
#define QL_TYPE_U4 50
#define QL_TYPE_U8 51

/* Describes one message. stream and function: only their low 8 bits are
 * sent. wbit: non-zero when a reply is expected. systemBytes: the
 * transaction id. header: the 10 HSMS header bytes of a received message or
 * reply, as on the wire. Records that Quenlet fills are zeroed first. */
typedef struct SECS_MSG_INFO {
    int32_t stream;
    int32_t function;
    int32_t wbit;
    uint32_t systemBytes;
    unsigned char header[10];
} SECS_MSG_INFO;

/* The record is passed by value across the interface: its layout is fixed. */
#if defined(__cplusplus) && __cplusplus >= 201103L
static_assert(sizeof(SECS_MSG_INFO) == 28, "SECS_MSG_INFO is 28 bytes");
static_assert(offsetof(SECS_MSG_INFO, systemBytes) == 12, "systemBytes at 12");
static_assert(offsetof(SECS_MSG_INFO, header) == 16, "header at 16");
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(SECS_MSG_INFO) == 28, "SECS_MSG_INFO is 28 bytes");
_Static_assert(offsetof(SECS_MSG_INFO, systemBytes) == 12, "systemBytes at 12");
_Static_assert(offsetof(SECS_MSG_INFO, header) == 16, "header at 16");
#endif

/* Called for every data message received while the session is selected,
 * including replies to asynchronous sends. dataObject holds a copy of the
 * body and belongs to the program (delete it with QL_DelereDataObject).
 * Runs on an engine thread; may release commObject (see
 * QL_ReleaseCommObject). */
typedef void (*QL_ReceiveCallback)(void* commObject, SECS_MSG_INFO info, void* dataObject,
                                   void* user);

/* Called for every connection state (QL_STATE_...). Runs on an engine or
 * transport thread; may release the communication object (see
 * QL_ReleaseCommObject). */
typedef void (*QL_StateCallback)(int state, void* user);

/* ---- Library ----------------------------------------------------------- */

/* Copies the library's information text (95 bytes) into buf: min(len, 95)
 * bytes, without a terminating zero. Nothing is written when buf is null or
 * len <= 0. Returns buf. */
QL_API char* QL_GetInfo(char* buf, int len);

/* ---- Communication objects ---------------------------------------------- */

/* Creates a communication object with its own engine object. When the
 * engine library cannot be loaded the object still exists and its
 * operations return QL_ERR_NO_ENGINE. Returns null only when memory is
 * exhausted. Release it with QL_ReleaseCommObject. */
QL_API void* QL_CreateCommObject(void);

/* Stops every callback and every send of the object, closes the session,
 * waits until the sends and the callbacks already running have returned and
 * frees the object. A send another thread begins meanwhile fails at once
 * with 39013; one in progress returns soon (a synchronous one waiting for
 * its reply at once, one waiting to write as the session closes), with
 * 39013 when it failed. No callback is called for the disconnection
 * this causes. A null object does nothing. Called from inside one of the
 * object's own callbacks it returns at once instead: no callback begins
 * afterwards, and the object is freed on a thread of its own once the
 * callbacks running and the sends in progress have returned.
 *
 * The user pointer given to QL_SetCallbackObject is no longer used once
 * this has returned, when it was called from outside the object's
 * callbacks: its data may be freed then. Called from inside a callback, a
 * callback that had begun on another thread before may still be running
 * with it (at most one); free it only once that one has returned too. */
QL_API void QL_ReleaseCommObject(void* commObject);

/* Starts the session once. T3 (reply timeout), T5, T6 and T7 are in
 * milliseconds and clamped by the engine; reserved is not read. passive
 * non-zero listens on port, zero connects to address:port. deviceId: its
 * low 16 bits go into every data message sent. address: IPv4 text, at most
 * 24 bytes of it are read, up to a zero byte; null counts as empty.
 * Returns 0, QL_ERR_NULL_HANDLE, QL_ERR_NO_ENGINE or the engine's code
 * (an invalid port, a second start). */
QL_API int QL_Start(void* commObject, int T3, int T5, int T6, int T7, int reserved,
                    int passive, int port, int deviceId, const char* address);

/* Sets the receive callback, the state callback and the user pointer handed
 * to both; nulls switch a callback off. A later call replaces all three and
 * is safe while callbacks run: each event uses either the old or the new
 * set. Returns 0 or QL_ERR_NULL_HANDLE. */
QL_API int QL_SetCallbackObject(void* commObject, QL_ReceiveCallback recv,
                                QL_StateCallback state, void* user);

/* Sends info's stream, function and W-bit with the body of dataObject and
 * returns at once. info->systemBytes receives the system bytes the engine
 * assigned (0 when none). A reply arrives through the receive callback; a
 * missing one is not reported. Returns 0, QL_ERR_NULL_HANDLE (null object,
 * info or data object), QL_ERR_NO_ENGINE or the engine's code. */
QL_API int QL_SendAsyncMessage(void* commObject, SECS_MSG_INFO* info, void* dataObject);

/* Sends like QL_SendAsyncMessage and waits up to T3 for the reply.
 * On success replyInfo (when not null) receives the reply's stream,
 * function, system bytes and header (its wbit is left alone), and
 * *replyDataObject (when not null) a new data object holding the reply body,
 * which the program deletes. On failure neither is written. Returns by
 * T3 + 1 s at the latest: 0, QL_ERR_NULL_HANDLE, QL_ERR_NO_ENGINE, 39020
 * when T3 expired, 39016 when memory is exhausted, 39023 when called from
 * the callback of QL_STATE_CONNECT, QL_STATE_LISTEN or a disconnection,
 * 39025 when the connection ended, 39013 when the object is being released,
 * or another engine code. */
QL_API int QL_SendSyncMessage(void* commObject, SECS_MSG_INFO* info, void* dataObject,
                              SECS_MSG_INFO* replyInfo, void** replyDataObject);

/* Answers a received primary message: info's stream, function and
 * systemBytes (those of the primary) with the body of dataObject, always
 * with the W-bit clear. Returns 0, QL_ERR_NULL_HANDLE, QL_ERR_NO_ENGINE or
 * the engine's code. */
QL_API int QL_SendReplyMessage(void* commObject, SECS_MSG_INFO info, void* dataObject);

/* ---- Data objects ------------------------------------------------------- */

/* Creates an empty data object, or null when memory is exhausted. */
QL_API void* QL_CreateDataObject(void);

/* Creates a data object holding a copy of source's item bytes (an empty one
 * for a null source), or null when memory is exhausted. */
QL_API void* QL_CreateDataCopyObject(void* source);

/* Deletes a data object and the value copies it handed out. Null does
 * nothing. */
QL_API void QL_DelereDataObject(void* dataObject);

/* Appends one item of type (QL_TYPE_...) with count values read from
 * values. For QL_TYPE_LIST, count is the number of child items that follow
 * and values is not read. Nothing is appended for a null data object, an
 * unknown type, a negative count, a null values with a count above 0, an
 * item of 16777215 bytes or more, or when memory is exhausted. */
QL_API void QL_DataItemAdd(void* dataObject, int count, int type, const void* values);

/* QL_DataItemAdd with QL_TYPE_LIST: a list of count children. */
QL_API void QL_DataItemAddList(void* dataObject, int count);

/* QL_DataItemAdd with the type each name says (Briny: QL_TYPE_BINARY,
 * Double4: QL_TYPE_F4, Double8: QL_TYPE_F8). */
QL_API void QL_DataItemAddBriny(void* dataObject, int count, const void* values);
QL_API void QL_DataItemAddBool(void* dataObject, int count, const void* values);
QL_API void QL_DataItemAddAscii(void* dataObject, int count, const void* values);
QL_API void QL_DataItemAddI1(void* dataObject, int count, const void* values);
QL_API void QL_DataItemAddI2(void* dataObject, int count, const void* values);
QL_API void QL_DataItemAddI4(void* dataObject, int count, const void* values);
QL_API void QL_DataItemAddI8(void* dataObject, int count, const void* values);
QL_API void QL_DataItemAddU1(void* dataObject, int count, const void* values);
QL_API void QL_DataItemAddU2(void* dataObject, int count, const void* values);
QL_API void QL_DataItemAddU4(void* dataObject, int count, const void* values);
QL_API void QL_DataItemAddU8(void* dataObject, int count, const void* values);
QL_API void QL_DataItemAddDouble4(void* dataObject, int count, const void* values);
QL_API void QL_DataItemAddDouble8(void* dataObject, int count, const void* values);

/* Reads the item at *position and moves *position to the next item (past a
 * list's header only, so its children come next). *type and *count receive
 * the item's type and count (children for a list); *data a copy of its
 * values in host byte order, owned by the data object and valid until it is
 * deleted, or null for a list. An item of a format not listed above gives
 * type 0, its count in bytes and its bytes unchanged.
 * Returns 0, QL_END_OF_DATA at the end, QL_ERR_OUT_OF_RANGE for a position
 * outside the data or an item running past its end, QL_ERR_BAD_HEADER for a
 * header without length bytes, QL_ERR_NO_ENGINE for a null argument, or
 * 39016 when memory is exhausted. On any code but 0 nothing is written. */
QL_API int QL_DataItemGetNext(void* dataObject, int* type, int* count, void** data,
                              int* position);

/* Reads the item at *position like QL_DataItemGetNext and, when its type
 * equals type, copies its values (count elements in host byte order) into
 * out, which must have room for them. The position advances whether or not
 * the type matched; a list copies nothing. The third argument is not read.
 * Returns as QL_DataItemGetNext; a null out gives QL_ERR_NO_ENGINE. */
QL_API int QL_DataItemGetNextData(void* dataObject, int type, int unused, void* out,
                                  int* position);

#ifdef __cplusplus
}
#endif

#endif /* QUENLET_H */
