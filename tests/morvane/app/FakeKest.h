#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kest/CKestExport.h"
#include "morvane/app/CImportManage.h"
#include "morvane/app/CKestHandle.h"

// A Kest interface object that records its calls and answers with set
// results. Any thread may call it; m_mutex guards everything.
class FakeKest : public CKestExport
{
public:
    struct Call
    {
        std::string operation;  // "Start", "SetParam", "SendAsync", ...
        std::string key;        // SetParam's key, RegisterCallback's name
        std::string text;       // SetParam's value, the item text
        int stream = 0;
        int function = 0;
        int wbitOrSystemBytes = 0;
        std::thread::id thread;  // the thread that called
    };

    FakeKest() = default;
    ~FakeKest() = default;

    int Start() override { return Record(Make("Start"), startResult); }
    int SetParam(const char* key, const char* value) override
    {
        return Record(Make("SetParam", key, value), 0);
    }
    void Release() override { Record(Make("Release"), 0); }
    void RegisterCallback(const char* name, KestEventProc fn, void* user) override
    {
        std::lock_guard guard(m_mutex);
        m_calls.push_back(Make("RegisterCallback", name));
        m_recorded.notify_all();
        if (std::string(name) == "whenever_Receive" && receive == nullptr) {
            receive = fn;
            receiveUser = user;
        }
        if (std::string(name) == "whenever_State" && state == nullptr) {
            state = fn;
            stateUser = user;
        }
    }
    int SendReply(int stream, int function, int systemBytes, const char* itemText) override
    {
        return Record(Make("SendReply", "", itemText, stream, function, systemBytes), sendResult);
    }
    int SendAsync(int stream, int function, bool wbit, const char* itemText) override
    {
        return Record(Make("SendAsync", "", itemText, stream, function, wbit ? 1 : 0), sendResult);
    }
    int SendSync(int stream, int function, bool wbit, const char* itemText, char** reply) override
    {
        if (reply != nullptr && sendResult == 0)
            *reply = new char[6]{'<', 'U', '1', ' ', '>', 0};
        return Record(Make("SendSync", "", itemText, stream, function, wbit ? 1 : 0), sendResult);
    }
    void FreeData(void* p) override
    {
        delete[] static_cast<char*>(p);
        Record(Make("FreeData"), 0);
    }

    std::vector<Call> Calls() const
    {
        std::lock_guard guard(m_mutex);
        return m_calls;
    }
    int Count(const std::string& operation) const
    {
        std::lock_guard guard(m_mutex);
        return CountLocked(operation);
    }
    // Waits until `operation` has been called `count` times in all; false
    // when that takes longer than any slow machine needs.
    bool WaitForCount(const std::string& operation, int count) const
    {
        std::unique_lock lock(m_mutex);
        return m_recorded.wait_for(lock, std::chrono::seconds(30),
                                   [&] { return CountLocked(operation) >= count; });
    }

    int startResult = 0;
    int sendResult = 0;
    KestEventProc receive = nullptr;
    void* receiveUser = nullptr;
    KestEventProc state = nullptr;
    void* stateUser = nullptr;

private:
    static Call Make(std::string operation, std::string key = "", std::string text = "",
                     int stream = 0, int function = 0, int third = 0)
    {
        Call call;
        call.operation = std::move(operation);
        call.key = std::move(key);
        call.text = std::move(text);
        call.stream = stream;
        call.function = function;
        call.wbitOrSystemBytes = third;
        call.thread = std::this_thread::get_id();
        return call;
    }

    int Record(Call call, int result)
    {
        std::lock_guard guard(m_mutex);
        m_calls.push_back(std::move(call));
        m_recorded.notify_all();
        return result;
    }
    int CountLocked(const std::string& operation) const
    {
        int n = 0;
        for (const Call& call : m_calls)
            n += call.operation == operation;
        return n;
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_recorded;
    std::vector<Call> m_calls;
};

// Makes `object` the shared Kest object, as Create does.
void InstallKest(CKestExport* object);

// Puts a fake in place of the shared Kest object for a test, and takes it
// away again (through a release) at the end.
class ScopedFakeKest
{
public:
    ScopedFakeKest();
    ~ScopedFakeKest();
    FakeKest kest;
};

// A binder of a library that does not exist: a handle made by Handle()
// (or a document given one) creates no object. The shared object is
// released when this comes and when it goes.
class ScopedMissingKestLibrary
{
public:
    ScopedMissingKestLibrary();
    ~ScopedMissingKestLibrary();
    CKestHandle Handle() { return CKestHandle(m_binder); }

private:
    morvane::CImportManage m_binder{"NoSuchKest.DLL"};
};
