/*
 * A C program drives a passive and an active communication object in one
 * process over loopback, as a program outside the system would: state
 * sequences, a synchronous S1F1 carrying every item type at its bounds and
 * echoed from the receiver's callback, reply headers, asynchronous replies
 * delivered exactly once, simultaneous transactions with equal system bytes,
 * 200 concurrent asynchronous round trips while the callbacks are replaced,
 * release seen as a disconnect, reconnection, and the T3 time-out.
 *
 * Messages (the receiver's callback decides by stream):
 *   S1F1 W  echo: the body is walked and rebuilt item by item, then sent
 *           back as S1F2
 *   S2F1 W  never answered
 *   S5F1 W  answered with S5F2 holding the receiver's name
 *   S6F1    a primary without W-bit; counted, never answered
 *   S7F1 W  answered with S7F2 holding the receiver's name
 * Every even function received is recorded as a reply.
 */
#define _POSIX_C_SOURCE 200809L

#include <arpa/inet.h>
#include <float.h>
#include <netinet/in.h>
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "quenlet/quenlet.h"

/* ---- checks ------------------------------------------------------------- */

static int g_failures;

#define CHECK(cond)                                                                  \
    do {                                                                             \
        if (!(cond)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++g_failures;                                                            \
        }                                                                            \
    } while (0)

/* Both values are widened to long long before comparing, so an unsigned 32-bit field and an int
   with the same value compare equal, and the message prints both. */
#define CHECK_INT(actual, expected)                                                     \
    do {                                                                                \
        long long a_ = (long long)(actual);                                             \
        long long e_ = (long long)(expected);                                           \
        if (a_ != e_) {                                                                 \
            fprintf(stderr, "%s:%d: %s is %lld, expected %lld\n", __FILE__, __LINE__,   \
                    #actual, a_, e_);                                                   \
            ++g_failures;                                                               \
        }                                                                               \
    } while (0)

/* Ends the program: what follows cannot run without it. */
#define REQUIRE(cond)                                                                  \
    do {                                                                               \
        if (!(cond)) {                                                                 \
            fprintf(stderr, "%s:%d: requirement failed: %s\n", __FILE__, __LINE__, #cond); \
            exit(1);                                                                   \
        }                                                                              \
    } while (0)

/* Monotonic milliseconds: a change to the wall clock cannot move the deadlines or elapsed times
   built from this value. */
static long long NowMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

static void SleepMs(int ms)
{
    struct timespec pause;
    pause.tv_sec = ms / 1000;
    /* The remainder goes to nanoseconds: 1250 ms becomes 1 s and 250000000 ns, which keeps tv_nsec
       below one second as nanosleep requires. */
    pause.tv_nsec = (long)(ms % 1000) * 1000000L;
    nanosleep(&pause, NULL);
}

/* ---- one side of the connection ---------------------------------------- */

#define MAX_STATES 32
/* Reply bookkeeping is indexed by system bytes modulo this value, so numbers 4096 apart share a
   slot. The checks expect the numbers inside one scenario not to collide. */
#define SYSTEM_BYTES_RANGE 4096

/* Callbacks on the library's threads write the fields below lock, and the scenarios read them
   under the same lock. After each update that a wait depends on, changed is broadcast so WaitFor
   can wake. */
typedef struct Side {
    const char* name;
    void* comm;
    pthread_mutex_t lock;
    pthread_cond_t changed;
    /* guarded by lock */
    int states[MAX_STATES];
    /* Keeps counting past MAX_STATES while states stores only the first 32, so the predicates
       still see the true number of state changes. */
    int stateCount;
    /* The main thread sets this after QL_ReleaseCommObject returns. NoteLateCallback reads it, so
       any callback after that point is counted and not acted on. */
    int released;        /* set once QL_ReleaseCommObject has returned */
    int lateCallbacks;   /* callbacks seen after release */
    int walkErrors;      /* echo walks that did not end with QL_END_OF_DATA */
    int replyErrors;     /* QL_SendReplyMessage results other than 0 */
    int unanswered;      /* S2F1 received */
    int noWbitPrimaries; /* S6F1 received */
    SECS_MSG_INFO lastEcho; /* the S1F1 as the receiver saw it */
    int echoes;
    /* These four arrays are indexed by systemBytes % SYSTEM_BYTES_RANGE; for example, system bytes
       4100 land in slot 4. */
    int replyCount[SYSTEM_BYTES_RANGE];   /* replies by system bytes */
    int replyStream[SYSTEM_BYTES_RANGE];  /* stream of the last of them */
    int replyWbit[SYSTEM_BYTES_RANGE];    /* W-bit and header byte 2 seen */
    int replyByte2[SYSTEM_BYTES_RANGE];
    int repliesTotal;
    /* OnReceive adds 1 for each even function on stream 7. S7F2 only answers synchronous S7F1
       sends, so any count here means such a reply reached a callback. */
    int syncStreamReplies; /* S7F2 seen by the callback: must stay 0 */
} Side;

/* memset zeroes every counter, which also matters when main reinitialises active after
   SideDestroy. The condition variable is bound to CLOCK_MONOTONIC because WaitFor builds its
   absolute deadlines from that clock. */
static void SideInit(Side* side, const char* name)
{
    pthread_condattr_t attributes;
    memset(side, 0, sizeof *side);
    side->name = name;
    pthread_mutex_init(&side->lock, NULL);
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&side->changed, &attributes);
    pthread_condattr_destroy(&attributes);
}

/* Only the mutex and the condition variable are destroyed; the comm handle is released separately
   with QL_ReleaseCommObject. */
static void SideDestroy(Side* side)
{
    pthread_cond_destroy(&side->changed);
    pthread_mutex_destroy(&side->lock);
}

/* Predicates run with the side's lock held and take one int, either a count or a system-bytes
   value. */
typedef int (*SidePredicate)(const Side* side, int argument);

/* Waits, at most timeoutMs, until the predicate holds under the side's lock. */
static int WaitFor(Side* side, SidePredicate predicate, int argument, int timeoutMs)
{
    /* The deadline is fixed once, so early wake-ups only shorten the time left and the total wait
       stays near timeoutMs. */
    const long long deadline = NowMs() + timeoutMs;
    int holds;
    pthread_mutex_lock(&side->lock);
    /* The predicate runs before the first wait and after each wake-up, so a condition that already
       holds returns at once. On time-out holds keeps the last false result. */
    while (!(holds = predicate(side, argument))) {
        struct timespec until;
        const long long left = deadline - NowMs();
        if (left <= 0)
            break;
        /* Builds the absolute time as now plus left. With left = 2500 and tv_nsec = 600000000,
           tv_sec gains 2 and tv_nsec reaches 1100000000; the carry below turns that into one more
           second and 100000000 ns. */
        clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_sec += left / 1000;
        until.tv_nsec += (long)(left % 1000) * 1000000L;
        if (until.tv_nsec >= 1000000000L) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000L;
        }
        /* The result is ignored: a time-out, a signal or a spurious wake-up all lead back to the
           predicate and the deadline check. */
        pthread_cond_timedwait(&side->changed, &side->lock, &until);
    }
    pthread_mutex_unlock(&side->lock);
    return holds;
}

static int HasStateCount(const Side* side, int count)
{
    return side->stateCount >= count;
}

static int HasEchoes(const Side* side, int count)
{
    return side->echoes >= count;
}

static int HasRepliesTotal(const Side* side, int count)
{
    return side->repliesTotal >= count;
}

static int HasReplyFor(const Side* side, int systemBytes)
{
    /* Uses the same modulo as RecordReply, so the int argument finds the slot of the transaction
       it names. */
    return side->replyCount[systemBytes % SYSTEM_BYTES_RANGE] > 0;
}

/* Needs the exact count, not a lower bound. On a mismatch it prints the recorded sequence to
   stderr under the same lock. */
static int StatesAre(Side* side, const int* expected, int count)
{
    int same;
    int i;
    pthread_mutex_lock(&side->lock);
    same = side->stateCount == count;
    for (i = 0; same && i < count; ++i)
        same = side->states[i] == expected[i];
    if (!same) {
        fprintf(stderr, "%s states:", side->name);
        for (i = 0; i < side->stateCount; ++i)
            fprintf(stderr, " %d", side->states[i]);
        fprintf(stderr, "\n");
    }
    pthread_mutex_unlock(&side->lock);
    return same;
}

/* ---- callbacks ---------------------------------------------------------- */

static void ReplyWithName(Side* side, void* comm, SECS_MSG_INFO info)
{
    void* body = QL_CreateDataObject();
    int result;
    /* The body is a single ASCII item holding the side's name, which ReplyHoldsName checks on the
       sender's side. */
    QL_DataItemAddAscii(body, (int)strlen(side->name), side->name);
    /* Turns S5F1 into S5F2 and S7F1 into S7F2. The record keeps the stream and system bytes as
       they arrived. */
    info.function += 1;
    /* The primary's W-bit stays in the record: the reply goes out without it. */
    result = QL_SendReplyMessage(comm, info, body);
    /* The body belongs to this function and is deleted once the send has returned, whatever the
       result. */
    QL_DelereDataObject(body);
    if (result != 0) {
        pthread_mutex_lock(&side->lock);
        ++side->replyErrors;
        pthread_mutex_unlock(&side->lock);
    }
}

/* Walks the body and appends every item again: the reply must equal it. */
static void ReplyWithEcho(Side* side, void* comm, SECS_MSG_INFO info, void* data)
{
    void* echo = QL_CreateDataObject();
    int position = 0;
    int type = 0;
    int count = 0;
    void* values = NULL;
    int walk;
    int result;
    /* Each call returns 0 for one item and advances position. A list comes back with its count, so
       re-adding it with that count gives the echo the same list headers. The first non-zero code
       ends the loop, and walk keeps it for the check below. */
    while ((walk = QL_DataItemGetNext(data, &type, &count, &values, &position)) == 0)
        QL_DataItemAdd(echo, count, type, values);
    info.function += 1;
    result = QL_SendReplyMessage(comm, info, echo);
    QL_DelereDataObject(echo);

    pthread_mutex_lock(&side->lock);
    if (walk != QL_END_OF_DATA)
        ++side->walkErrors;
    if (result != 0)
        ++side->replyErrors;
    /* Stored after function += 1, which is why the sender's check expects function 2 next to the
       W-bit and header bytes of the received primary. */
    side->lastEcho = info;
    /* Counted only after the reply was sent, so the sender can return from its synchronous send
       before this runs. */
    ++side->echoes;
    pthread_cond_broadcast(&side->changed);
    pthread_mutex_unlock(&side->lock);
}

static void RecordReply(Side* side, SECS_MSG_INFO info)
{
    /* For example, system bytes 8195 go to slot 3. */
    const unsigned index = info.systemBytes % SYSTEM_BYTES_RANGE;
    pthread_mutex_lock(&side->lock);
    ++side->replyCount[index];
    side->replyStream[index] = info.stream;
    side->replyWbit[index] = info.wbit;
    side->replyByte2[index] = info.header[2];
    ++side->repliesTotal;
    /* The comparison yields 0 or 1, so this adds one exactly for stream 7. */
    side->syncStreamReplies += info.stream == 7;
    pthread_cond_broadcast(&side->changed);
    pthread_mutex_unlock(&side->lock);
}

static void CountPrimary(Side* side, int* counter)
{
    pthread_mutex_lock(&side->lock);
    ++*counter;
    pthread_cond_broadcast(&side->changed);
    pthread_mutex_unlock(&side->lock);
}

/* Both callbacks call this first. Once the main thread has set released, the callback counts
   itself as late and returns 1, so its caller does nothing more. */
static int NoteLateCallback(Side* side)
{
    int late;
    pthread_mutex_lock(&side->lock);
    late = side->released;
    side->lateCallbacks += late;
    pthread_mutex_unlock(&side->lock);
    return late;
}

static void OnReceive(void* comm, SECS_MSG_INFO info, void* data, void* user)
{
    Side* side = (Side*)user;
    if (NoteLateCallback(side)) {
        QL_DelereDataObject(data);
        return;
    }
    /* Even functions are replies on any stream; odd ones are dispatched by stream, and other
       streams are only deleted. Every path deletes data exactly once. */
    if (info.function % 2 == 0)
        RecordReply(side, info);
    else if (info.stream == 1)
        ReplyWithEcho(side, comm, info, data);
    else if (info.stream == 2)
        CountPrimary(side, &side->unanswered);
    else if (info.stream == 5 || info.stream == 7)
        ReplyWithName(side, comm, info);
    else if (info.stream == 6)
        CountPrimary(side, &side->noWbitPrimaries);
    QL_DelereDataObject(data);
}

/* The same, installed in turns with OnReceive while messages flow. */
static void OnReceiveOther(void* comm, SECS_MSG_INFO info, void* data, void* user)
{
    /* A separate function address: swapping between this and OnReceive really changes the
       registered pointer, while the work done stays the same. */
    OnReceive(comm, info, data, user);
}

static void OnState(int state, void* user)
{
    Side* side = (Side*)user;
    if (NoteLateCallback(side))
        return;
    pthread_mutex_lock(&side->lock);
    /* States past MAX_STATES are counted but not stored. */
    if (side->stateCount < MAX_STATES)
        side->states[side->stateCount] = state;
    ++side->stateCount;
    pthread_cond_broadcast(&side->changed);
    pthread_mutex_unlock(&side->lock);
}

/* ---- set-up ------------------------------------------------------------- */

static int FreePort(void)
{
    struct sockaddr_in address;
    socklen_t length = sizeof address;
    int port;
    /* Binds loopback port 0 so the kernel picks an unused port, reads the number back with
       getsockname, then closes the socket. Both sides are later started on that number. */
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    REQUIRE(fd >= 0);
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    REQUIRE(bind(fd, (struct sockaddr*)&address, sizeof address) == 0);
    REQUIRE(getsockname(fd, (struct sockaddr*)&address, &length) == 0);
    port = ntohs(address.sin_port);
    close(fd);
    return port;
}

/* The device ids are checked in header bytes 0 and 1 of the messages each side sends. kShortT3 is
   the reply time-out of the reconnected active side. */
enum { kPassiveDevice = 0x1234, kActiveDevice = 7, kLongT3 = 30000, kShortT3 = 1000 };

static void StartSide(Side* side, int passive, int port, int t3, int deviceId)
{
    /* The address field is 24 bytes and need not end with a zero byte. */
    char address[24];
    memset(address, 0, sizeof address);
    strcpy(address, "127.0.0.1");
    side->comm = QL_CreateCommObject();
    REQUIRE(side->comm != NULL);
    /* The callbacks are installed before QL_Start, so the first state change is already recorded. */
    CHECK_INT(QL_SetCallbackObject(side->comm, OnReceive, OnState, side), 0);
    CHECK_INT(QL_Start(side->comm, t3, 10000, 5000, 10000, 0, passive, port, deviceId, address),
              0);
}

/* ---- the item list of every type at its bounds ------------------------- */

typedef struct Expected {
    int type;
    int count;
    const void* values;
    size_t bytes;
} Expected;

/* Each numeric type carries its minimum and maximum (floats carry their largest magnitude and
   smallest normal), so a narrowing or byte-order slip in the round trip changes a value. */
static const int8_t kI1[] = {INT8_MIN, INT8_MAX};
static const int16_t kI2[] = {INT16_MIN, INT16_MAX};
static const int32_t kI4[] = {INT32_MIN, INT32_MAX};
static const int64_t kI8[] = {INT64_MIN, INT64_MAX};
static const uint8_t kU1[] = {0, UINT8_MAX};
static const uint16_t kU2[] = {0, UINT16_MAX};
static const uint32_t kU4[] = {0, UINT32_MAX};
static const uint64_t kU8[] = {0, UINT64_MAX};
static const float kF4[] = {-FLT_MAX, FLT_MIN};
static const double kF8[] = {DBL_MAX, -DBL_MIN};
static const uint8_t kBool[] = {1, 0};

#define ASCII_255 255
#define BINARY_65535 65535
/* Static arrays keep the 65535-byte binary item off the stack; BuildEveryType fills them before
   use. */
static char g_ascii255[ASCII_255];
static uint8_t g_binary65535[BINARY_65535];

/* Fills `items` with the expected walk and returns how many there are. */
static int BuildEveryType(void* data, Expected* items)
{
    int n = 0;
    int i;
    for (i = 0; i < ASCII_255; ++i)
        g_ascii255[i] = (char)('a' + i % 26);
    for (i = 0; i < BINARY_65535; ++i)
        g_binary65535[i] = (uint8_t)(i * 7 + 3);

#define ITEM(t, c, v, b)          \
    do {                          \
        items[n].type = (t);      \
        items[n].count = (c);     \
        items[n].values = (v);    \
        items[n].bytes = (b);     \
        ++n;                      \
    } while (0)

    /* The list of 15 holds the next 15 items: two ASCII, binary, boolean, ten numeric and the
       empty list. The walk therefore yields 16 entries, well within items[32]. */
    QL_DataItemAddList(data, 15);
    ITEM(QL_TYPE_LIST, 15, NULL, 0);
    QL_DataItemAddAscii(data, 0, NULL);
    /* Empty ASCII: bytes is 0, so CheckWalk compares no content and only requires a non-NULL
       values pointer. */
    ITEM(QL_TYPE_ASCII, 0, "", 0);
    QL_DataItemAddAscii(data, ASCII_255, g_ascii255);
    ITEM(QL_TYPE_ASCII, ASCII_255, g_ascii255, ASCII_255);
    QL_DataItemAddBriny(data, BINARY_65535, g_binary65535);
    ITEM(QL_TYPE_BINARY, BINARY_65535, g_binary65535, BINARY_65535);
    QL_DataItemAddBool(data, 2, kBool);
    ITEM(QL_TYPE_BOOLEAN, 2, kBool, sizeof kBool);
    QL_DataItemAddI1(data, 2, kI1);
    ITEM(QL_TYPE_I1, 2, kI1, sizeof kI1);
    QL_DataItemAddI2(data, 2, kI2);
    ITEM(QL_TYPE_I2, 2, kI2, sizeof kI2);
    QL_DataItemAddI4(data, 2, kI4);
    ITEM(QL_TYPE_I4, 2, kI4, sizeof kI4);
    QL_DataItemAddI8(data, 2, kI8);
    ITEM(QL_TYPE_I8, 2, kI8, sizeof kI8);
    QL_DataItemAddU1(data, 2, kU1);
    ITEM(QL_TYPE_U1, 2, kU1, sizeof kU1);
    QL_DataItemAddU2(data, 2, kU2);
    ITEM(QL_TYPE_U2, 2, kU2, sizeof kU2);
    QL_DataItemAddU4(data, 2, kU4);
    ITEM(QL_TYPE_U4, 2, kU4, sizeof kU4);
    QL_DataItemAddU8(data, 2, kU8);
    ITEM(QL_TYPE_U8, 2, kU8, sizeof kU8);
    QL_DataItemAddDouble4(data, 2, kF4);
    ITEM(QL_TYPE_F4, 2, kF4, sizeof kF4);
    QL_DataItemAddDouble8(data, 2, kF8);
    ITEM(QL_TYPE_F8, 2, kF8, sizeof kF8);
    QL_DataItemAddList(data, 0);
    ITEM(QL_TYPE_LIST, 0, NULL, 0);
#undef ITEM
    return n;
}

/* Walks `data` and compares every item with the expected ones. */
static void CheckWalk(void* data, const Expected* items, int count)
{
    int position = 0;
    int i;
    for (i = 0; i < count; ++i) {
        int type = -1;
        int n = -1;
        void* values = NULL;
        /* The cursor lives in the caller's position, so the same data can be walked more than
           once, as SyncEchoOfEveryType does before and after sending. */
        const int code = QL_DataItemGetNext(data, &type, &n, &values, &position);
        CHECK_INT(code, 0);
        /* Stops at the first failing item, because after a wrong code the position no longer lines
           up with the expected list. */
        if (code != 0)
            return;
        CHECK_INT(type, items[i].type);
        CHECK_INT(n, items[i].count);
        if (items[i].type == QL_TYPE_LIST) {
            CHECK(values == NULL);
        } else {
            CHECK(values != NULL);
            if (values != NULL && items[i].bytes > 0)
                CHECK(memcmp(values, items[i].values, items[i].bytes) == 0);
        }
    }
    {
        int type;
        int n;
        void* values;
        /* After the last expected item the walk must end exactly, with no extra item. */
        CHECK_INT(QL_DataItemGetNext(data, &type, &n, &values, &position), QL_END_OF_DATA);
    }
}

/* ---- scenarios ---------------------------------------------------------- */

static void CheckRecordLayout(void)
{
    /* 28 bytes in all, with 12 bytes from the header's offset to the end of the record. */
    CHECK_INT(sizeof(SECS_MSG_INFO), 28);
    CHECK_INT(offsetof(SECS_MSG_INFO, stream), 0);
    CHECK_INT(offsetof(SECS_MSG_INFO, function), 4);
    CHECK_INT(offsetof(SECS_MSG_INFO, wbit), 8);
    CHECK_INT(offsetof(SECS_MSG_INFO, systemBytes), 12);
    CHECK_INT(offsetof(SECS_MSG_INFO, header), 16);
}

static void CheckNullArguments(void* comm)
{
    SECS_MSG_INFO info;
    void* data = QL_CreateDataObject();
    /* reply starts out pointing at info, so the check after the failed sync sends proves they left
       the output pointer alone. */
    void* reply = (void*)&info;
    memset(&info, 0, sizeof info);
    CHECK_INT(QL_Start(NULL, 1000, 0, 0, 0, 0, 1, 5000, 0, ""), QL_ERR_NULL_HANDLE);
    CHECK_INT(QL_SetCallbackObject(NULL, OnReceive, OnState, NULL), QL_ERR_NULL_HANDLE);
    CHECK_INT(QL_SendAsyncMessage(NULL, &info, data), QL_ERR_NULL_HANDLE);
    CHECK_INT(QL_SendAsyncMessage(comm, NULL, data), QL_ERR_NULL_HANDLE);
    CHECK_INT(QL_SendAsyncMessage(comm, &info, NULL), QL_ERR_NULL_HANDLE);
    CHECK_INT(QL_SendSyncMessage(NULL, &info, data, &info, &reply), QL_ERR_NULL_HANDLE);
    CHECK_INT(QL_SendSyncMessage(comm, NULL, data, &info, &reply), QL_ERR_NULL_HANDLE);
    CHECK_INT(QL_SendSyncMessage(comm, &info, NULL, &info, &reply), QL_ERR_NULL_HANDLE);
    CHECK(reply == (void*)&info);
    CHECK_INT(QL_SendReplyMessage(NULL, info, data), QL_ERR_NULL_HANDLE);
    CHECK_INT(QL_SendReplyMessage(comm, info, NULL), QL_ERR_NULL_HANDLE);
    /* Releasing a NULL handle must simply return. */
    QL_ReleaseCommObject(NULL);
    QL_DelereDataObject(data);
}

static void WaitSelected(Side* passive, Side* active)
{
    static const int passiveStates[] = {QL_STATE_LISTEN, QL_STATE_CONNECT, QL_STATE_SELECT};
    static const int activeStates[] = {QL_STATE_CONNECT, QL_STATE_SELECT};
    /* The waits' results are ignored: StatesAre reports a short or wrong sequence, and REQUIRE
       stops the run because nothing later can work without a selected connection. */
    WaitFor(passive, HasStateCount, 3, 15000);
    WaitFor(active, HasStateCount, 2, 15000);
    CHECK(StatesAre(passive, passiveStates, 3));
    CHECK(StatesAre(active, activeStates, 2));
    REQUIRE(g_failures == 0);
}

/* A synchronous S1F1 with every item type at its bounds, echoed by the
 * passive side from its callback. */
static void SyncEchoOfEveryType(Side* passive, Side* active)
{
    Expected items[32];
    void* data = QL_CreateDataObject();
    void* reply = NULL;
    SECS_MSG_INFO info;
    SECS_MSG_INFO replyInfo;
    SECS_MSG_INFO seen;
    int count;
    int result;

    REQUIRE(data != NULL);
    count = BuildEveryType(data, items);
    /* Walking the body locally first means a later mismatch in the reply comes from the round
       trip, not from building. */
    CheckWalk(data, items, count);

    memset(&info, 0, sizeof info);
    info.stream = 1;
    info.function = 1;
    info.wbit = 1;
    memset(&replyInfo, 0, sizeof replyInfo);
    replyInfo.wbit = 77; /* left alone by the send */
    result = QL_SendSyncMessage(active->comm, &info, data, &replyInfo, &reply);
    CHECK_INT(result, 0);
    REQUIRE(result == 0 && reply != NULL);
    /* The send assigns the system bytes and writes them back into the caller's record. */
    CHECK(info.systemBytes != 0);

    /* The reply walks back to exactly what was sent. */
    CheckWalk(reply, items, count);

    /* The reply's record and header. */
    CHECK_INT(replyInfo.stream, 1);
    CHECK_INT(replyInfo.function, 2);
    CHECK_INT(replyInfo.wbit, 77);
    CHECK_INT(replyInfo.systemBytes, info.systemBytes);
    /* The device id arrives big-endian: 0x1234 comes as 0x12, 0x34, and 18 * 256 + 52 = 4660. */
    CHECK_INT(replyInfo.header[0] * 256 + replyInfo.header[1], kPassiveDevice);
    /* Byte 2 holds the W-bit in its top bit and the stream below it; the primary seen by the
       receiver therefore shows 0x81. */
    CHECK_INT(replyInfo.header[2], 0x01); /* W-bit clear, stream 1 */
    CHECK_INT(replyInfo.header[3], 2);
    CHECK_INT(replyInfo.header[4], 0);
    CHECK_INT(replyInfo.header[5], 0);
    /* Bytes 6 to 9 hold the system bytes, most significant first; for example 0, 0, 1, 2 gives
       258. */
    CHECK_INT(((uint32_t)replyInfo.header[6] << 24 | (uint32_t)replyInfo.header[7] << 16 |
               (uint32_t)replyInfo.header[8] << 8 | replyInfo.header[9]),
              info.systemBytes);

    /* The primary as the receiver saw it: its callback notes the echo only
       after its reply went out, so the sender may be first to get here. */
    CHECK(WaitFor(passive, HasEchoes, 1, 10000));
    pthread_mutex_lock(&passive->lock);
    seen = passive->lastEcho;
    CHECK_INT(passive->echoes, 1);
    CHECK_INT(passive->walkErrors, 0);
    CHECK_INT(passive->replyErrors, 0);
    pthread_mutex_unlock(&passive->lock);
    CHECK_INT(seen.stream, 1);
    CHECK_INT(seen.function, 2); /* the receiver turned it into its reply */
    CHECK_INT(seen.wbit, 1);
    CHECK_INT(seen.systemBytes, info.systemBytes);
    CHECK_INT(seen.header[0] * 256 + seen.header[1], kActiveDevice);
    CHECK_INT(seen.header[2], 0x81);
    CHECK_INT(seen.header[3], 1);

    /* A synchronous reply never reaches the sender's callback. */
    pthread_mutex_lock(&active->lock);
    /* The sender's bookkeeping slot for this transaction must stay empty. */
    CHECK_INT(active->replyCount[info.systemBytes % SYSTEM_BYTES_RANGE], 0);
    pthread_mutex_unlock(&active->lock);

    /* Without outputs the exchange still succeeds and writes only info. */
    info.systemBytes = 0;
    CHECK_INT(QL_SendSyncMessage(active->comm, &info, data, NULL, NULL), 0);
    CHECK(info.systemBytes != 0);

    QL_DelereDataObject(reply);
    QL_DelereDataObject(data);
}

/* Asynchronous sends: each reply reaches the callback exactly once, with
 * the W-bit clear although the replier's record had it set. */
static void AsyncAnsweredOnce(Side* passive, Side* active)
{
    enum { kSends = 5 };
    uint32_t sent[kSends];
    void* data = QL_CreateDataObject();
    int i;
    (void)passive;
    for (i = 0; i < kSends; ++i) {
        SECS_MSG_INFO info;
        memset(&info, 0, sizeof info);
        info.stream = 5;
        info.function = 1;
        info.wbit = 1;
        CHECK_INT(QL_SendAsyncMessage(active->comm, &info, data), 0);
        /* Successive sends from one object must get different numbers. */
        sent[i] = info.systemBytes;
        CHECK(sent[i] != 0);
        if (i > 0)
            CHECK(sent[i] != sent[i - 1]);
    }
    for (i = 0; i < kSends; ++i)
        CHECK(WaitFor(active, HasReplyFor, (int)sent[i], 10000));
    SleepMs(300); /* a duplicate would arrive in this time */
    pthread_mutex_lock(&active->lock);
    for (i = 0; i < kSends; ++i) {
        const unsigned index = sent[i] % SYSTEM_BYTES_RANGE;
        CHECK_INT(active->replyCount[index], 1);
        CHECK_INT(active->replyStream[index], 5);
        CHECK_INT(active->replyWbit[index], 0);
        /* 0x05 is stream 5 with the top bit clear: the W-bit was dropped although ReplyWithName
           sent the record with wbit still 1. */
        CHECK_INT(active->replyByte2[index], 0x05);
    }
    pthread_mutex_unlock(&active->lock);
    QL_DelereDataObject(data);
}

/* Sends S6F1 without W-bit from `side` and returns the system bytes used. */
static uint32_t SendNoWbit(Side* side, void* data)
{
    SECS_MSG_INFO info;
    memset(&info, 0, sizeof info);
    info.stream = 6;
    info.function = 1;
    CHECK_INT(QL_SendAsyncMessage(side->comm, &info, data), 0);
    /* Returns the number this send used; EqualSystemBytesBothWays uses it to bring the two
       counters level. */
    return info.systemBytes;
}

static int NoWbitCount(Side* side)
{
    int count;
    pthread_mutex_lock(&side->lock);
    count = side->noWbitPrimaries;
    pthread_mutex_unlock(&side->lock);
    return count;
}

/* The S6F1 both sides received, once `expected` arrived or 10 s passed. */
static int DeliveredNoWbit(Side* passive, Side* active, int expected)
{
    /* Polls instead of using WaitFor because the count spans two sides with separate locks. */
    const long long deadline = NowMs() + 10000;
    int delivered = NoWbitCount(passive) + NoWbitCount(active);
    while (delivered < expected && NowMs() < deadline) {
        SleepMs(20);
        delivered = NoWbitCount(passive) + NoWbitCount(active);
    }
    SleepMs(200); /* a duplicate would arrive in this time */
    return NoWbitCount(passive) + NoWbitCount(active);
}

/* One thread's synchronous S7F1. start is shared by both jobs so the two sends begin together. */
typedef struct SyncJob {
    Side* side;
    pthread_barrier_t* start;
    SECS_MSG_INFO info;
    SECS_MSG_INFO replyInfo;
    void* reply;
    int result;
} SyncJob;

static void* RunSyncJob(void* argument)
{
    SyncJob* job = (SyncJob*)argument;
    void* data = QL_CreateDataObject();
    memset(&job->info, 0, sizeof job->info);
    job->info.stream = 7;
    job->info.function = 1;
    job->info.wbit = 1;
    job->reply = NULL;
    /* Data and record are ready before the barrier, so little stands between the two threads and
       their sends. */
    pthread_barrier_wait(job->start);
    job->result = QL_SendSyncMessage(job->side->comm, &job->info, data, &job->replyInfo,
                                     &job->reply);
    QL_DelereDataObject(data);
    return NULL;
}

static int ReplyHoldsName(void* reply, const char* name)
{
    int type = 0;
    int count = 0;
    void* values = NULL;
    int position = 0;
    if (reply == NULL || QL_DataItemGetNext(reply, &type, &count, &values, &position) != 0)
        return 0;
    /* The first item must be ASCII with exactly the name's length and bytes. */
    return type == QL_TYPE_ASCII && count == (int)strlen(name) &&
           memcmp(values, name, (size_t)count) == 0;
}

/* Both sides open a transaction with the same system bytes at the same
 * moment; each reply must reach its own sender, once. */
static void EqualSystemBytesBothWays(Side* passive, Side* active)
{
    void* data = QL_CreateDataObject();
    int attempt;
    int done = 0;
    int noWbitSent = 0;
    for (attempt = 0; attempt < 5 && !done; ++attempt) {
        pthread_barrier_t start;
        pthread_t threads[2];
        SyncJob jobs[2];
        uint32_t p = SendNoWbit(passive, data);
        uint32_t a = SendNoWbit(active, data);
        int steps = 0;
        noWbitSent += 2;
        /* Bring both system-bytes counters to the same value. */
        while (p != a && steps++ < 8192) {
            if (p < a)
                p = SendNoWbit(passive, data);
            else
                a = SendNoWbit(active, data);
            /* Every S6F1 is counted, so DeliveredNoWbit can demand exactly that many. */
            ++noWbitSent;
        }
        REQUIRE(p == a);

        /* Count 2: each RunSyncJob waits at the barrier until the other thread arrives. */
        pthread_barrier_init(&start, NULL, 2);
        jobs[0].side = passive;
        jobs[1].side = active;
        jobs[0].start = jobs[1].start = &start;
        REQUIRE(pthread_create(&threads[0], NULL, RunSyncJob, &jobs[0]) == 0);
        REQUIRE(pthread_create(&threads[1], NULL, RunSyncJob, &jobs[1]) == 0);
        pthread_join(threads[0], NULL);
        pthread_join(threads[1], NULL);
        pthread_barrier_destroy(&start);

        CHECK_INT(jobs[0].result, 0);
        CHECK_INT(jobs[1].result, 0);
        /* A linktest may take a number between the two: then try again. */
        done = jobs[0].info.systemBytes == jobs[1].info.systemBytes;
        if (jobs[0].result == 0 && jobs[1].result == 0) {
            CHECK_INT(jobs[0].replyInfo.systemBytes, jobs[0].info.systemBytes);
            CHECK_INT(jobs[1].replyInfo.systemBytes, jobs[1].info.systemBytes);
            CHECK_INT(jobs[0].replyInfo.function, 2);
            CHECK_INT(jobs[1].replyInfo.function, 2);
            /* Each got the answer of the other side. */
            CHECK(ReplyHoldsName(jobs[0].reply, active->name));
            CHECK(ReplyHoldsName(jobs[1].reply, passive->name));
        }
        QL_DelereDataObject(jobs[0].reply);
        QL_DelereDataObject(jobs[1].reply);
    }
    CHECK(done);
    /* The S6F1 primaries were all delivered; the S7F2 replies reached no
     * callback. */
    CHECK_INT(DeliveredNoWbit(passive, active, noWbitSent), noWbitSent);
    pthread_mutex_lock(&passive->lock);
    CHECK_INT(passive->syncStreamReplies, 0);
    /* The passive side sent only S6F1 and synchronous S7F1, so no reply at all may have reached
       its callback. */
    CHECK_INT(passive->repliesTotal, 0);
    pthread_mutex_unlock(&passive->lock);
    pthread_mutex_lock(&active->lock);
    CHECK_INT(active->syncStreamReplies, 0);
    pthread_mutex_unlock(&active->lock);
    QL_DelereDataObject(data);
}

/* ---- 200 concurrent asynchronous round trips --------------------------- */

enum { kSenders = 8, kPerSender = 25 };

/* Each job's arrays are written only by its own thread and read by the main thread after the join. */
typedef struct AsyncJob {
    Side* side;
    uint32_t sent[kPerSender];
    int results[kPerSender];
} AsyncJob;

static void* RunAsyncJob(void* argument)
{
    AsyncJob* job = (AsyncJob*)argument;
    void* data = QL_CreateDataObject();
    const uint32_t value = 0xC0FFEE;
    int i;
    /* One U4 item gives the messages a body; ReplyWithName does not read it. */
    QL_DataItemAddU4(data, 1, &value);
    for (i = 0; i < kPerSender; ++i) {
        SECS_MSG_INFO info;
        memset(&info, 0, sizeof info);
        info.stream = 5;
        info.function = 1;
        info.wbit = 1;
        job->results[i] = QL_SendAsyncMessage(job->side->comm, &info, data);
        job->sent[i] = info.systemBytes;
    }
    QL_DelereDataObject(data);
    return NULL;
}

/* The main thread writes stop and the swapper reads it, both under lock; only the swapper touches
   swaps. */
typedef struct Swapper {
    Side* side;
    pthread_mutex_t lock;
    int stop; /* guarded by lock */
    int swaps;
} Swapper;

/* Replaces the active side's callbacks over and over while they run. */
static void* RunSwapper(void* argument)
{
    Swapper* swapper = (Swapper*)argument;
    for (;;) {
        int stop;
        pthread_mutex_lock(&swapper->lock);
        stop = swapper->stop;
        pthread_mutex_unlock(&swapper->lock);
        if (stop)
            break;
        /* Switches function address on every pass while replies are being dispatched. Both
           callbacks do the same work, so every reply must still be recorded exactly once. */
        QL_SetCallbackObject(swapper->side->comm,
                             swapper->swaps % 2 == 0 ? OnReceiveOther : OnReceive, OnState,
                             swapper->side);
        ++swapper->swaps;
    }
    /* Leaves OnReceive installed after stopping, whatever the last swap chose. */
    QL_SetCallbackObject(swapper->side->comm, OnReceive, OnState, swapper->side);
    return NULL;
}

static void ConcurrentAsyncRoundTrips(Side* active)
{
    static AsyncJob jobs[kSenders];
    static int seen[SYSTEM_BYTES_RANGE];
    pthread_t threads[kSenders];
    pthread_t swapThread;
    Swapper swapper;
    int before;
    int i;
    int j;

    pthread_mutex_lock(&active->lock);
    /* Replies counted by earlier scenarios are set aside, so only this round's 200 are checked. */
    before = active->repliesTotal;
    pthread_mutex_unlock(&active->lock);

    memset(&swapper, 0, sizeof swapper);
    swapper.side = active;
    pthread_mutex_init(&swapper.lock, NULL);
    REQUIRE(pthread_create(&swapThread, NULL, RunSwapper, &swapper) == 0);
    for (i = 0; i < kSenders; ++i) {
        jobs[i].side = active;
        REQUIRE(pthread_create(&threads[i], NULL, RunAsyncJob, &jobs[i]) == 0);
    }
    for (i = 0; i < kSenders; ++i)
        pthread_join(threads[i], NULL);

    /* 8 * 25 = 200 replies beyond the earlier total. The swapper keeps going until they have all
       arrived or 30 s have passed. */
    CHECK(WaitFor(active, HasRepliesTotal, before + kSenders * kPerSender, 30000));
    pthread_mutex_lock(&swapper.lock);
    swapper.stop = 1;
    pthread_mutex_unlock(&swapper.lock);
    pthread_join(swapThread, NULL);
    pthread_mutex_destroy(&swapper.lock);
    /* Waits 300 ms more so a duplicate reply would have time to show up in the counts. */
    SleepMs(300);

    memset(seen, 0, sizeof seen);
    pthread_mutex_lock(&active->lock);
    CHECK_INT(active->repliesTotal - before, kSenders * kPerSender);
    for (i = 0; i < kSenders; ++i) {
        for (j = 0; j < kPerSender; ++j) {
            const unsigned index = jobs[i].sent[j] % SYSTEM_BYTES_RANGE;
            CHECK_INT(jobs[i].results[j], 0);
            CHECK(jobs[i].sent[j] != 0);
            /* seen spans all 200 sends, so a slot reaching 2 means two sends shared system bytes
               modulo 4096. */
            CHECK_INT(++seen[index], 1); /* system bytes are never handed out twice */
            CHECK_INT(active->replyCount[index], 1);
        }
    }
    pthread_mutex_unlock(&active->lock);
}

/* ---- release, reconnection, T3 ----------------------------------------- */

static void ReleaseSeenAsDisconnect(Side* passive, Side* active)
{
    int statesBefore;
    pthread_mutex_lock(&active->lock);
    statesBefore = active->stateCount;
    pthread_mutex_unlock(&active->lock);

    QL_ReleaseCommObject(active->comm);
    pthread_mutex_lock(&active->lock);
    /* From here on, any callback on this side counts as late. */
    active->released = 1;
    /* No callback for the disconnection the release itself caused. */
    CHECK_INT(active->stateCount, statesBefore);
    pthread_mutex_unlock(&active->lock);
    active->comm = NULL;

    CHECK(WaitFor(passive, HasStateCount, 4, 10000));
    pthread_mutex_lock(&passive->lock);
    /* The fourth state, after LISTEN, CONNECT and SELECT, must be the disconnect. */
    CHECK_INT(passive->states[3], QL_STATE_DISCONNECT);
    pthread_mutex_unlock(&passive->lock);
}

static void ReconnectAndTimeOut(Side* passive, Side* active, int port)
{
    static const int passiveStates[] = {QL_STATE_LISTEN,     QL_STATE_CONNECT, QL_STATE_SELECT,
                                        QL_STATE_DISCONNECT, QL_STATE_CONNECT, QL_STATE_SELECT};
    static const int activeStates[] = {QL_STATE_CONNECT, QL_STATE_SELECT};
    void* data = QL_CreateDataObject();
    /* reply points at itself, a value no send writes, so the time-out check can see it was left
       alone. */
    void* reply = (void*)&reply;
    SECS_MSG_INFO info;
    SECS_MSG_INFO replyInfo;
    long long started;
    long long elapsed;
    int result;

    /* The active side restarts on the same port with the short T3; the passive side, still
       listening, adds CONNECT and SELECT to its four earlier states. */
    StartSide(active, 0, port, kShortT3, kActiveDevice);
    WaitFor(passive, HasStateCount, 6, 15000);
    WaitFor(active, HasStateCount, 2, 15000);
    CHECK(StatesAre(passive, passiveStates, 6));
    CHECK(StatesAre(active, activeStates, 2));
    REQUIRE(g_failures == 0);

    /* The new connection carries transactions. */
    memset(&info, 0, sizeof info);
    info.stream = 1;
    info.function = 1;
    info.wbit = 1;
    /* The string literal supplies the single byte of the U1 item. */
    QL_DataItemAddU1(data, 1, "\x2A");
    CHECK_INT(QL_SendSyncMessage(active->comm, &info, data, NULL, NULL), 0);

    /* An unanswered transaction ends with 39020 after T3, outputs untouched. */
    info.stream = 2;
    /* Every byte is 0xAB, so each field has a known value that the timed-out send must leave as it
       is; stream reads as 0xABABABAB. */
    memset(&replyInfo, 0xAB, sizeof replyInfo);
    started = NowMs();
    result = QL_SendSyncMessage(active->comm, &info, data, &replyInfo, &reply);
    elapsed = NowMs() - started;
    CHECK_INT(result, 39020);
    /* The lower bound allows 150 ms of timer slack below T3; the upper bound only rules out a
       hang. */
    CHECK(elapsed >= kShortT3 - 150);
    CHECK(elapsed < kShortT3 + 10000);
    CHECK(reply == (void*)&reply);
    CHECK_INT(replyInfo.stream, (int32_t)0xABABABAB);
    CHECK_INT(replyInfo.header[0], 0xAB);
    pthread_mutex_lock(&passive->lock);
    /* The S2F1 reached the passive side once, and OnReceive never answers that stream. */
    CHECK_INT(passive->unanswered, 1);
    pthread_mutex_unlock(&passive->lock);
    QL_DelereDataObject(data);
}

int main(void)
{
    /* Static storage keeps the two large Side records, with their 4096-entry arrays, off main's
       stack. */
    static Side passive;
    static Side active;
    int port;

    CheckRecordLayout();
    SideInit(&passive, "passive");
    SideInit(&active, "active");
    port = FreePort();

    StartSide(&passive, 1, port, kLongT3, kPassiveDevice);
    StartSide(&active, 0, port, kLongT3, kActiveDevice);
    /* Runs on the active side's real handle, while the connection is still being made. */
    CheckNullArguments(active.comm);
    WaitSelected(&passive, &active);

    SyncEchoOfEveryType(&passive, &active);
    AsyncAnsweredOnce(&passive, &active);
    EqualSystemBytesBothWays(&passive, &active);
    ConcurrentAsyncRoundTrips(&active);
    ReleaseSeenAsDisconnect(&passive, &active);

    /* A new object takes the place of the released one. */
    SideDestroy(&active);
    SideInit(&active, "active");
    ReconnectAndTimeOut(&passive, &active, port);

    /* Both objects are released before the late-callback counts are read. */
    QL_ReleaseCommObject(active.comm);
    QL_ReleaseCommObject(passive.comm);
    CHECK_INT(passive.lateCallbacks, 0);
    CHECK_INT(active.lateCallbacks, 0);
    SideDestroy(&active);
    SideDestroy(&passive);

    if (g_failures != 0) {
        fprintf(stderr, "%d check(s) failed\n", g_failures);
        return 1;
    }
    printf("all loopback checks passed\n");
    return 0;
}
