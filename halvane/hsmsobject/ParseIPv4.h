#pragma once

// Dotted IPv4 text to four octets in dotted order; each part is read as
// atol reads it and cut to its low 8 bits. Missing parts stay 0, text after
// a fourth dot is ignored, a null text gives 0.0.0.0.
void ParseIPv4(const char* text, unsigned char* out);
