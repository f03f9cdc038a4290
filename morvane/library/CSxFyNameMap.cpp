/*
 * Builds one fixed table from message keys of the form S<stream>F<function> to display names, and
 * answers lookups from it. The single instance g_sxfyNameMap is constructed at static
 * initialization, and its constructor fills the table through InitNames and AddName. Since the
 * instance is const, only GetName can be called on it afterwards, so the table never changes once
 * built. A key not in the table and a key stored with an empty name both give the empty string.
 */
#include "morvane/library/CSxFyNameMap.h"

#include <utility>

// The order of dynamic initialization across translation units is unspecified. Code that runs from
// another file's static initializers must not rely on this table being filled.
const CSxFyNameMap g_sxfyNameMap;

CSxFyNameMap::CSxFyNameMap()
{
    // The table is filled here, during construction, because the const instance cannot call the
    // non-const AddName later.
    InitNames();
}

// Both strings are taken by value and moved into the table, so a literal argument costs one string
// construction.
void CSxFyNameMap::AddName(std::string key, std::string name)
{
    // try_emplace keeps the first name given for a key: adding S1F1 again would leave "Are You
    // There Request" in place. So the order of the AddName calls in InitNames decides which of two
    // names for one key wins.
    m_names.try_emplace(std::move(key), std::move(name));
}

// Being const, the lookup never changes the table: a key that is not found adds no entry.
std::string CSxFyNameMap::GetName(const std::string& key) const
{
    // The key is compared with the stored text, which InitNames writes as "S", the stream, "F",
    // the function, in decimal without leading zeros. So "S6F11" finds "Event Report Send", while
    // "S06F11" is not among the stored keys.
    const auto found = m_names.find(key);
    // The name is returned by copy, so the caller's string does not depend on the table. An
    // unknown key returns an empty string, the same as S9F2 does, so callers cannot tell an absent
    // key from one stored without a name.
    return found == m_names.end() ? std::string() : found->second;
}

// The replies of stream 9 and S10F8 have no name of their own.
void CSxFyNameMap::InitNames()
{
    // Each stream's entries start at F0, and every stream from 1 to 10 names F0 "Abort
    // Transaction". Stream 1 goes up to F24. Streams above 10 have no entries at all, so "S11F1"
    // gives the empty string.
    AddName("S1F0", "Abort Transaction");
    AddName("S1F1", "Are You There Request");
    AddName("S1F2", "On Line Data");
    AddName("S1F3", "Selected Equipment Status Request");
    AddName("S1F4", "Selected Equipment Status Data");
    AddName("S1F5", "Formatted Status Request");
    AddName("S1F6", "Formatted Status Data");
    AddName("S1F7", "Fixed Form Request");
    AddName("S1F8", "Fixed Form Data");
    AddName("S1F9", "Material Transfer Status Request");
    AddName("S1F10", "Material Transfer Status Data");
    AddName("S1F11", "Status Variable Namelist Request");
    AddName("S1F12", "Status Variable Namelist Reply");
    // Keys within a stream are added in ascending function order. The order does not affect
    // lookups, since each key is added once and found by its text.
    AddName("S1F13", "Establish Communications Request");
    AddName("S1F14", "Establish Communications Request Acknowledge");
    AddName("S1F15", "Request OFF-LINE");
    AddName("S1F16", "OFF-LINE Acknowledge");
    AddName("S1F17", "Request ON-LINE");
    AddName("S1F18", "ON-LINE Acknowledge");
    AddName("S1F19", "Get Attribute");
    AddName("S1F20", "Attribute Data");
    AddName("S1F21", "Data Variable Namelist Request");
    AddName("S1F22", "Data Variable Namelist");
    AddName("S1F23", "Collection Event Namelist Request");
    AddName("S1F24", "Collection Event Namelist");

    // Stream 2 runs without gaps from F0 to F50, each odd function followed by the even one after
    // it.
    AddName("S2F0", "Abort Transaction");
    AddName("S2F1", "Service Program Load Inquire");
    AddName("S2F2", "Service Program Load Grant");
    AddName("S2F3", "Service Program Send");
    AddName("S2F4", "Service Program Send Acknowledge");
    AddName("S2F5", "Service Program Load Request");
    AddName("S2F6", "Service Program Load Data");
    AddName("S2F7", "Service Program Run Send");
    AddName("S2F8", "Service Program Run Acknowledge");
    AddName("S2F9", "Service Program Results Request");
    AddName("S2F10", "Service Program Results Data");
    AddName("S2F11", "Service Program Directory Request");
    AddName("S2F12", "Service Program Directory Data");
    AddName("S2F13", "Equipment Constant Request");
    AddName("S2F14", "Equipment Constant Data");
    AddName("S2F15", "New Equipment Constant Send");
    AddName("S2F16", "New Equipment Constant Acknowledge");
    AddName("S2F17", "Date and Time Request");
    AddName("S2F18", "Date and Time Data");
    AddName("S2F19", "Reset/Initialize Send");
    AddName("S2F20", "Reset Acknowledge");
    AddName("S2F21", "Remote Command Send");
    AddName("S2F22", "Remote Command Acknowledge");
    AddName("S2F23", "Trace Initialize Send");
    AddName("S2F24", "Trace Initialize Acknowledge");
    AddName("S2F25", "Loopback Diagnostic Request");
    AddName("S2F26", "Loopback Diagnostic Data");
    AddName("S2F27", "Initiate Processing Request");
    AddName("S2F28", "Initiate Processing Acknowledge");
    AddName("S2F29", "Equipment Constant Namelist Request");
    AddName("S2F30", "Equipment Constant Namelist");
    AddName("S2F31", "Date and Time Set Request");
    AddName("S2F32", "Date and Time Set Acknowledge");
    AddName("S2F33", "Define Report");
    AddName("S2F34", "Define Report Acknowledge");
    AddName("S2F35", "Link Event Report");
    AddName("S2F36", "Link Event Report Acknowledge");
    AddName("S2F37", "Enable/Disable Event Report");
    AddName("S2F38", "Enable/Disable Event Report Acknowledge");
    // Names are not unique across keys: "Multi-Block Inquire" is also stored for S4F25, and
    // "Multi-Block Grant" for S4F26 and S6F6. So a name cannot be turned back into its key.
    AddName("S2F39", "Multi-Block Inquire");
    AddName("S2F40", "Multi-Block Grant");
    AddName("S2F41", "Host Command Send");
    AddName("S2F42", "Host Command Acknowledge");
    AddName("S2F43", "Reset Spooling Streams and Functions");
    AddName("S2F44", "Reset Spooling Acknowledge");
    AddName("S2F45", "Define Variable Limit Attributes");
    AddName("S2F46", "Variable Limit Attribute Acknowledge");
    AddName("S2F47", "Variable Limit Attribute Request");
    AddName("S2F48", "Variable Limit Attributes Send");
    AddName("S2F49", "Enhanced Remote Command");
    AddName("S2F50", "Enhanced Remote Command Acknowledge");

    // Stream 3 runs without gaps from F0 to F36.
    AddName("S3F0", "Abort Transaction");
    AddName("S3F1", "Material Status Request");
    AddName("S3F2", "Material Status Data");
    AddName("S3F3", "Time to Completion Request");
    AddName("S3F4", "Time to Completion Data");
    AddName("S3F5", "Material Found Send");
    AddName("S3F6", "Material Found Acknowledge");
    AddName("S3F7", "Material Lost Send");
    AddName("S3F8", "Material Lost Acknowledge");
    AddName("S3F9", "Material ID Equate Send");
    AddName("S3F10", "Material ID Equate Acknowledge");
    AddName("S3F11", "Material ID Request");
    AddName("S3F12", "Material ID Request Acknowledge");
    AddName("S3F13", "Material ID Send");
    AddName("S3F14", "Material ID Acknowledge");
    AddName("S3F15", "Materials Multi-Block Inquire");
    AddName("S3F16", "Materials Multi-Block Grant");
    AddName("S3F17", "Carrier Action Request");
    AddName("S3F18", "Carrier Action Acknowledge");
    AddName("S3F19", "Cancel All Carrier Out Request");
    AddName("S3F20", "Cancel All Carrier Out Acknowledge");
    AddName("S3F21", "Port Group Definition");
    AddName("S3F22", "Port Group Definition Acknowledge");
    AddName("S3F23", "Port Group Action Request");
    AddName("S3F24", "Port Group Action Acknowledge");
    AddName("S3F25", "Port Action Request");
    AddName("S3F26", "Port Action Acknowledge");
    AddName("S3F27", "Change Access");
    AddName("S3F28", "Change Access Acknowledge");
    AddName("S3F29", "Carrier Tag Read Request");
    AddName("S3F30", "Carrier Tag Read Data");
    AddName("S3F31", "Carrier Tag Write Data Request");
    AddName("S3F32", "Carrier Tag Write Data Acknowledge");
    AddName("S3F33", "Cancel All Pod Out Request");
    AddName("S3F34", "Cancel All Pod Out Acknowledge");
    AddName("S3F35", "Reticle Transfer Job Request");
    AddName("S3F36", "Reticle Transfer Job Request Acknowledgement");

    // Stream 4 has gaps. From F3 to F15 and from F27 to F41 only the odd functions are added, so
    // S4F4, S4F6 and the like return the empty string, like any absent key. F0 to F2 and F17 to
    // F26 are complete.
    AddName("S4F0", "Abort Transaction");
    AddName("S4F1", "Ready to Send Materials");
    AddName("S4F2", "Ready to Send Acknowledge");
    AddName("S4F3", "Send Material");
    AddName("S4F5", "Handshake Complete");
    AddName("S4F7", "Not Ready to Send");
    AddName("S4F9", "Stuck in Sender");
    AddName("S4F11", "Stuck in Receiver");
    AddName("S4F13", "Send Incomplete Timeout");
    AddName("S4F15", "Material Received");
    AddName("S4F17", "Request to Receive");
    AddName("S4F18", "Request to Receive Acknowledge");
    AddName("S4F19", "Transfer Job Create");
    AddName("S4F20", "Transfer Job Acknowledge");
    AddName("S4F21", "Transfer Job Command");
    AddName("S4F22", "Transfer Command Acknowledge");
    AddName("S4F23", "Transfer Job Alert");
    AddName("S4F24", "Transfer Alert Acknowledge");
    AddName("S4F25", "Multi-Block Inquire");
    AddName("S4F26", "Multi-Block Grant");
    AddName("S4F27", "Handoff Ready");
    AddName("S4F29", "Handoff Command");
    AddName("S4F31", "Handoff Command Complete");
    AddName("S4F33", "Handoff Verified");
    AddName("S4F35", "Handoff Cancel Ready");
    AddName("S4F37", "Handoff Cancel Ready Acknowledge");
    AddName("S4F39", "Handoff Halt");
    AddName("S4F41", "Handoff Halt Acknowledge");

    // Stream 5 runs without gaps from F0 to F18.
    AddName("S5F0", "Abort Transaction");
    AddName("S5F1", "Alarm Report Send");
    AddName("S5F2", "Alarm Report Acknowledge");
    AddName("S5F3", "Enable/Disable Alarm Send");
    AddName("S5F4", "Enable/Disable Alarm Acknowledge");
    AddName("S5F5", "List Alarms Request");
    AddName("S5F6", "List Alarm Data");
    AddName("S5F7", "List Enabled Alarm Request");
    AddName("S5F8", "List Enabled Alarm Data");
    AddName("S5F9", "Exception Post Notify");
    AddName("S5F10", "Exception Post Confirm");
    AddName("S5F11", "Exception Clear Notify");
    AddName("S5F12", "Exception Clear Confirm");
    AddName("S5F13", "Exception Recover Request");
    AddName("S5F14", "Exception Recover Acknowledge");
    AddName("S5F15", "Exception Recovery Complete Notify");
    AddName("S5F16", "Exception Recovery Complete Confirm");
    AddName("S5F17", "Exception Recovery Abort Request");
    AddName("S5F18", "Exception Recovery Abort Acknowledge");

    // Stream 6 runs without gaps from F0 to F30.
    AddName("S6F0", "Abort Transaction");
    AddName("S6F1", "Trace Data Send");
    AddName("S6F2", "Trace Data Acknowledge");
    AddName("S6F3", "Discrete Variable Data Send");
    AddName("S6F4", "Discrete Variable Data Acknowledge");
    AddName("S6F5", "Multi-Block Data Send Inquire");
    AddName("S6F6", "Multi-Block Grant");
    AddName("S6F7", "Data Transfer Request");
    AddName("S6F8", "Data Transfer Data");
    AddName("S6F9", "Formatted Variable Send");
    AddName("S6F10", "Formatted Variable Acknowledge");
    AddName("S6F11", "Event Report Send");
    AddName("S6F12", "Event Report Acknowledge");
    AddName("S6F13", "Annotated Event Report Send");
    AddName("S6F14", "Annotated Event Report Acknowledge");
    AddName("S6F15", "Event Report Request");
    AddName("S6F16", "Event Report Data");
    AddName("S6F17", "Annotated Event Report Request");
    AddName("S6F18", "Annotated Event Report Data");
    AddName("S6F19", "Individual Report Request");
    AddName("S6F20", "Individual Report Data");
    AddName("S6F21", "Annotated Individual Report Request");
    AddName("S6F22", "Annotated Individual Report Data");
    AddName("S6F23", "Request Spooled Data");
    AddName("S6F24", "Request Spooled Data Acknowledgement Send");
    AddName("S6F25", "Notification Report Send");
    AddName("S6F26", "Notification Report Send Acknowledge");
    AddName("S6F27", "Trace Report Send");
    AddName("S6F28", "Trace Report Send Acknowledge");
    AddName("S6F29", "Trace Report Request");
    AddName("S6F30", "Trace Report Data");

    // Stream 7 runs without gaps from F0 to F44.
    AddName("S7F0", "Abort Transaction");
    AddName("S7F1", "Process Program Load Inquire");
    AddName("S7F2", "Process Program Load Grant");
    AddName("S7F3", "Process Program Send");
    AddName("S7F4", "Process Program Acknowledge");
    AddName("S7F5", "Process Program Request");
    AddName("S7F6", "Process Program Data");
    AddName("S7F7", "Process Program ID Request");
    AddName("S7F8", "Process Program ID Data");
    AddName("S7F9", "M/PM Request");
    AddName("S7F10", "M/PM Data");
    AddName("S7F11", "M/PM Update Send");
    AddName("S7F12", "M/PM Update Acknowledge");
    AddName("S7F13", "Delete M/PM Entry Send");
    AddName("S7F14", "Delete M/PM Entry Acknowledge");
    AddName("S7F15", "Matrix Mode Select Send");
    AddName("S7F16", "Matrix Mode Select Acknowledge");
    AddName("S7F17", "Delete Process Program Send");
    AddName("S7F18", "Delete Process Program Acknowledge");
    AddName("S7F19", "Current EPPD Request");
    AddName("S7F20", "Current EPPD Data");
    AddName("S7F21", "Equipment Process Capabilities Request");
    AddName("S7F22", "Equipment Process Capabilities Data");
    AddName("S7F23", "Formatted Process Program Send");
    AddName("S7F24", "Formatted Process Program Acknowledge");
    AddName("S7F25", "Formatted Process Program Request");
    AddName("S7F26", "Formatted Process Program Data");
    AddName("S7F27", "Process Program Verification Send");
    AddName("S7F28", "Process Program Verification Acknowledge");
    AddName("S7F29", "Process Program Verification Inquire");
    AddName("S7F30", "Process Program Verification Grant");
    AddName("S7F31", "Verification Request Send");
    AddName("S7F32", "Verification Request Acknowledge");
    AddName("S7F33", "Process Program Available Request");
    AddName("S7F34", "Process Program Availability Data");
    AddName("S7F35", "Process Program for MID Request");
    AddName("S7F36", "Process Program for MID Data");
    AddName("S7F37", "Large Process Program Send");
    AddName("S7F38", "Large Process Program Acknowledge");
    AddName("S7F39", "Large Formatted Process Program Send");
    AddName("S7F40", "Large Formatted Process Program Acknowledge");
    // S7F42 is stored with the same name as S7F38, and S7F44 with the same name as S7F40. Those
    // pairs look alike wherever only the name is displayed.
    AddName("S7F41", "Large Process Program Request");
    AddName("S7F42", "Large Process Program Acknowledge");
    AddName("S7F43", "Large Formatted Process Program Request");
    AddName("S7F44", "Large Formatted Process Program Acknowledge");

    // Stream 8 holds only F0 to F4.
    AddName("S8F0", "Abort Transaction");
    AddName("S8F1", "Boot Program Request");
    AddName("S8F2", "Boot Program Data");
    AddName("S8F3", "Executive Program Request");
    AddName("S8F4", "Executive Program Data");

    // In stream 9 only F0 and the odd functions up to F13 carry text. The even keys F2 to F12 are
    // added with an empty name, and there is no S9F14 entry.
    AddName("S9F0", "Abort Transaction");
    AddName("S9F1", "Unrecognized Device ID");
    // An empty name still makes an entry: GetName returns the empty string here exactly as for a
    // missing key. A later AddName for S9F2 would not replace it, since try_emplace keeps the
    // first name.
    AddName("S9F2", "");
    AddName("S9F3", "Unrecognized Stream Type");
    AddName("S9F4", "");
    AddName("S9F5", "Unrecognized Function Type");
    AddName("S9F6", "");
    AddName("S9F7", "Illegal Data");
    AddName("S9F8", "");
    AddName("S9F9", "Transaction Timer Timeout");
    AddName("S9F10", "");
    AddName("S9F11", "Data Too Long");
    AddName("S9F12", "");
    AddName("S9F13", "Conversation Timeout");

    // Stream 10 runs from F0 to F10, and every key in that range is present.
    AddName("S10F0", "Abort Transaction");
    AddName("S10F1", "Terminal Request");
    AddName("S10F2", "Terminal Request Acknowledge");
    AddName("S10F3", "Terminal Display, Single");
    AddName("S10F4", "Terminal Display, Single Acknowledge");
    AddName("S10F5", "Terminal Display, Multi-Block");
    AddName("S10F6", "Terminal Display, Multi-Block Acknowledge");
    AddName("S10F7", "Multi-Block Not Allowed");
    // S10F8 is stored but empty, so a lookup gives the same result as for S10F11, which is not
    // stored at all.
    AddName("S10F8", "");
    AddName("S10F9", "Broadcast");
    AddName("S10F10", "Broadcast Acknowledge");
}
