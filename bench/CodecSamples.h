#pragma once

// Item list texts the codec benchmarks encode and decode. Built once per
// program; no state beyond what each function returns.

#include <cstddef>
#include <string>

struct CodecSample {
    std::string text;      // item list text
    std::size_t elements;  // values and list entries the encoder handles
};

// An S6F11 event report as equipment sends it: data id, event id and five
// reports, each a report id and a list of U4 and A values; about 1 KB.
CodecSample EventReportSample();

// One Binary item of 1 MiB, written as "0xHH" values.
CodecSample Binary1MiBSample();

// One U4 item of 100000 values.
CodecSample U4ArraySample();

// A list of 100000 U4 items of one value each.
CodecSample U4ListSample();
