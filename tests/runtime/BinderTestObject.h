#pragma once

// What the test libraries' "DllCreateInterface" makes: serial is the number
// of objects the library had made, this one included.
struct BinderTestObject {
    int serial;
};
