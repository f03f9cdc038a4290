#pragma once

#include <string>

// Four IPv4 octets as dotted decimal text ("127.0.0.1").
std::string IpBytesToText(const unsigned char* octets);
