/*
 * Builds a record's fields as one string, each field led by a tab and escaped through
 * AppendEscaped.
 */
#include "tracelog/LogLine.h"

#include "tracelog/LogEscape.h"

namespace {

void AppendField(std::string& line, const void* bytes, size_t length)
{
    line += '\t';
    AppendEscaped(line, static_cast<const unsigned char*>(bytes), length);
}

void AppendField(std::string& line, std::string_view text)
{
    AppendField(line, text.data(), text.size());
}

}  // namespace

std::string FormatRecordFields(std::string_view connection, std::string_view category,
                               std::string_view subtitle, const void* data, size_t length)
{
    std::string line;
    // Eight bytes cover the four tabs and the line end. Escaping can still make the string grow
    // past this.
    line.reserve(connection.size() + category.size() + subtitle.size() + length + 8);
    AppendField(line, connection);
    AppendField(line, category);
    AppendField(line, subtitle);
    // Null data gives an empty field, whatever the length.
    AppendField(line, data, data == nullptr ? 0 : length);
    line += '\n';
    return line;
}
