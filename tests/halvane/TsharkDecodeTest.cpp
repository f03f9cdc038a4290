// The engine's bytes on the wire, decoded by an outside HSMS decoder:
// tshark's dissector reads the recorded exchange with the scripted peer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/halvane/support/AnsweringEngine.h"
#include "tests/halvane/support/ScriptedPeer.h"
#include "tests/halvane/support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

// Runs a shell command and returns what it wrote to stdout. If the pipe cannot be opened, it
// returns an empty string, which the line-count assertion below then fails on. The exit status
// from pclose is discarded.
std::string Capture(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

// Relies on the shell's command -v, with all output silenced. Only exit status 0 counts as found.
bool HaveTool(const char* tool)
{
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// What the decoder must report for one frame, read from the bytes here:
// session id, stream, function, W-bit, SType, system bytes.
std::string ExpectedFields(const std::vector<uint8_t>& f)
{
    std::ostringstream line;
    // Bytes 6 to 9 hold the system bytes, big-endian; 00 01 02 03 gives 66051.
    const uint32_t sb = static_cast<uint32_t>(f[6]) << 24 | f[7] << 16 | f[8] << 8 | f[9];
    // Bytes 0 and 1 hold the session id, big-endian; FF FF gives 65535 and 12 34 gives 4660.
    line << (f[0] * 256 + f[1]) << ',';
    // SType 0 marks a data message. Its stream is the low seven bits of byte 2, its W-bit is the
    // top bit of byte 2, and its function is byte 3; 86 0B gives stream 6, function 11, W-bit 1.
    // Control frames leave these three fields empty.
    if (f[5] == 0)
        line << (f[2] & 0x7F) << ',' << static_cast<int>(f[3]) << ',' << (f[2] >> 7) << ',';
    else
        line << ",,,";
    // The SType and the system bytes end the line, in the same order as the -e fields passed to
    // tshark.
    line << static_cast<int>(f[5]) << ',' << sb;
    return line.str();
}

TEST(TsharkDecode, EngineFramesDecodeAsHsms)
{
    // The test fails rather than skips when either tool is missing.
    ASSERT_TRUE(HaveTool("tshark") && HaveTool("text2pcap"))
        << "tshark and text2pcap come with scripts/install-deps";

    ScriptedPeer peer;
    const int port = peer.Listen();
    AnsweringEngine answering;
    RealEngine& e = answering.e;
    // DeviceID 4660 (0x1234) is the session id the engine's data frames carry.
    e.engine->SetParam("DeviceID", "4660");
    ASSERT_EQ(e.StartActive(port), 0);
    ASSERT_TRUE(peer.AcceptSelecting(10000));

    // Select, then one transaction each way, linktest, deselect, reject.
    const auto selectReq = peer.Read(10000);
    ASSERT_TRUE(selectReq.has_value());
    std::vector<uint8_t> selectRsp = *selectReq;
    // The request becomes Select.rsp by changing only byte 5, the SType, so the session id and
    // system bytes echo the request's.
    selectRsp[5] = STYPE_SELECT_RSP;
    ASSERT_TRUE(peer.Send(selectRsp));
    ASSERT_GE(e.log->WaitContains("state state_Select", 10000), 0);

    HSMS_MSG_HEAD head;
    head.stream = 1;
    head.function = 1;
    head.SetWbit(true);
    ASSERT_EQ(e.engine->SendAsync(&head, "\x01\x00", 2), 0);
    const auto s1f1 = peer.Read(10000);
    ASSERT_TRUE(s1f1.has_value());
    // S1F2 with session 0x1234. The four system bytes copied from the engine's S1F1 go in at
    // offset 6, so the reply matches that transaction.
    std::vector<uint8_t> s1f2 = Frame("12 34 01 02 00 00", {0x01, 0x00});
    s1f2.insert(s1f2.begin() + 6, s1f1->begin() + 6, s1f1->begin() + 10);
    ASSERT_TRUE(peer.Send(s1f2));
    // A primary S6F11 with the W-bit set and system bytes 00 01 02 03. The answering engine sends
    // back S6F12 with the same system bytes, which is why 66051 is expected below.
    ASSERT_TRUE(peer.Send(Frame("00 07 86 0B 00 00 00 01 02 03", {0x01, 0x00})));
    ASSERT_TRUE(peer.Read(10000).has_value());  // S6F12
    // Linktest.req, SType 5, with system bytes AB CD EF 01, which is 2882400001.
    ASSERT_TRUE(peer.Send(Frame("FF FF 00 00 00 05 AB CD EF 01")));
    ASSERT_TRUE(peer.Read(10000).has_value());  // Linktest.rsp
    // Deselect.req, SType 3, with system bytes 11.
    ASSERT_TRUE(peer.Send(Frame("FF FF 00 00 00 03 00 00 00 0B")));
    ASSERT_TRUE(peer.Read(10000).has_value());  // Deselect.rsp
    // S1F1 with the W-bit set on session 7 and system bytes 12. The engine answers it with the
    // Reject.req that is checked on the last line.
    ASSERT_TRUE(peer.Send(Frame("00 07 81 01 00 00 00 00 00 0C")));
    ASSERT_TRUE(peer.Read(10000).has_value());  // Reject.req
    e.Release();

    // One packet per frame, length in front, as on the wire.
    const auto records = peer.Records();
    // Twelve frames, each side's message followed by its answer: Select, S1F1/S1F2, S6F11/S6F12,
    // Linktest, Deselect, and the last S1F1 with its Reject.req.
    ASSERT_EQ(records.size(), 12u);
    // mkdtemp rewrites the XXXXXX part in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/halvane-tshark-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder(pattern);
    {
        std::ofstream dump(folder / "exchange.txt");
        for (const auto& record : records) {
            const auto n = static_cast<uint32_t>(record.frame.size());
            // Each frame is preceded by a 4-byte big-endian length; a 10-byte control frame gets
            // 00 00 00 0A.
            std::vector<uint8_t> packet = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                           static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
            packet.insert(packet.end(), record.frame.begin(), record.frame.end());
            // The dump uses text2pcap's format: a hex offset followed by up to 16 bytes per line.
            // An offset that returns to zero starts a new packet, which is how each frame becomes
            // its own packet.
            for (size_t offset = 0; offset < packet.size(); offset += 16) {
                char prefix[24];
                std::snprintf(prefix, sizeof(prefix), "%06zX ", offset);
                dump << prefix
                     << Hex(packet.data() + offset, std::min<size_t>(16, packet.size() - offset))
                     << '\n';
            }
        }
    }
    const std::string pcap = (folder / "exchange.pcap").string();
    // -T wraps each packet in a TCP header with source port 50000 and the peer's port as
    // destination, so -d below can select it.
    ASSERT_EQ(std::system(("text2pcap -q -T 50000," + std::to_string(port) + " '" +
                           (folder / "exchange.txt").string() + "' '" + pcap + "'")
                              .c_str()),
              0);
    // -d decodes that port as HSMS. -T fields with a comma separator prints one line per packet,
    // in the same field order as ExpectedFields. stderr is discarded.
    const std::string decoded =
        Capture("tshark -r '" + pcap + "' -d tcp.port==" + std::to_string(port) +
            ",hsms -T fields -E separator=, -e hsms.header.sessionid -e hsms.header.stream "
            "-e hsms.header.function -e hsms.header.wbit -e hsms.header.stype "
            "-e hsms.header.system 2>/dev/null");
    // The folder is removed before the assertions below, since a failing ASSERT returns from the
    // test.
    fs::remove_all(folder);

    std::vector<std::string> lines;
    std::istringstream in(decoded);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), records.size()) << decoded;
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(lines[i], ExpectedFields(records[i].frame)) << i;

    // The engine's own frames, as the decoder saw them.
    EXPECT_EQ(lines[0], "65535,,,,1,1");                                        // Select.req
    EXPECT_EQ(lines[2], "4660,1,1,1,0," + std::to_string(head.GetSystemBytes()));  // S1F1 W
    EXPECT_EQ(lines[5], "4660,6,12,0,0,66051");                                 // S6F12
    EXPECT_EQ(lines[7], "65535,,,,6,2882400001");                               // Linktest.rsp
    EXPECT_EQ(lines[9], "65535,,,,4,11");                                       // Deselect.rsp
    EXPECT_EQ(lines[11], "7,,,,7,12");                                          // Reject.req
}

}  // namespace
