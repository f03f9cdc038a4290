#pragma once

// The item types of the interface: type code, SEMI E5 format code and the
// width of one value in bytes (0 for a list, whose count is its children).

struct QuenletItemType {
    int type;
    unsigned char format;
    int width;
};

// The entry of a type code, or null for a code outside the table.
const QuenletItemType* FindItemType(int type);

// The entry of a format code (length-byte bits clear), or null.
const QuenletItemType* FindItemFormat(unsigned char format);

// The format code of a type code; 0 for any other code.
unsigned char GetItemFormatCode(int type);
