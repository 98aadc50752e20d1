/*
 * Cuts XML bytes from a device or a byte array into tags and text. next() reads at m_pos in
 * m_buffer, filling it from the device in 256 KiB chunks and dropping bytes already consumed.
 * readMarkup() passes over comments and instructions, returns CDATA as text and hands tags to
 * readTag(), which keeps a stack of open names to match end tags. The name, attribute and text
 * views point into m_buffer, so they hold only until the next call that can fill or trim it.
 * Invalid and End are sticky: once reached, next() keeps returning them.
 */
#include "app/rules/xmlscanner.h"

#include <QIODevice>

#include <charconv>
#include <cstring>
#include <optional>

namespace sheets {

namespace {

constexpr qsizetype kChunk = 256 * 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

QByteArrayView localName(QByteArrayView name)
{
    const qsizetype colon = name.lastIndexOf(':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

// "&amp;" and the like at the start of text; the character and the length
// of the reference, or a length of 0 for one that is not known.
qsizetype decodeReference(QByteArrayView text, char32_t *character)
{
    // The semicolon must sit at index 2 to 12. "&#65;" has it at 4, body "#65", giving 'A' and a
    // length of 5.
    const qsizetype semicolon = text.indexOf(';');
    if (semicolon < 2 || semicolon > 12)
        return 0;
    const QByteArrayView body = text.sliced(1, semicolon - 1);
    if (body.startsWith('#')) {
        // Only a lowercase x marks hex: "&#x41;" is 'A', while "&#X41;" fails as a decimal number.
        const bool hex = body.startsWith("#x");
        const QByteArrayView digits = body.sliced(hex ? 2 : 1);
        uint code = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        const bool ok = error == std::errc() && end == digits.data() + digits.size() && !digits.isEmpty();
        // Zero, surrogate halves and values past U+10FFFF are refused, since they are no
        // characters XML allows.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return 0;
        *character = code;
        return semicolon + 1;
    }
    static const struct {
        const char *name;
        char value;
    } named[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto &entry : named) {
        if (body == entry.name) {
            *character = char32_t(entry.value);
            return semicolon + 1;
        }
    }
    // Any other name, such as one a document type would define, is unknown.
    return 0;
}

} // namespace

XmlScanner::XmlScanner(QIODevice *device) : m_device(device)
{
    m_open.reserve(16);
}

// Starting at the end keeps fill() from ever reading; the whole input is already in the buffer.
XmlScanner::XmlScanner(QByteArray bytes) : m_buffer(std::move(bytes)), m_atEnd(true)
{
    m_open.reserve(16);
}

bool XmlScanner::fill()
{
    if (m_atEnd || !m_device)
        return false;
    const qsizetype had = m_buffer.size();
    // The buffer grows by a chunk for the read and is cut back to what came. A read error counts
    // as the end of input.
    m_buffer.resize(had + kChunk);
    const qint64 got = m_device->read(m_buffer.data() + had, kChunk);
    m_buffer.resize(had + qMax<qint64>(got, 0));
    if (got <= 0) {
        m_atEnd = true;
        return false;
    }
    return true;
}

qsizetype XmlScanner::find(char c, qsizetype from)
{
    for (;;) {
        const void *hit = from < m_buffer.size() ? std::memchr(m_buffer.constData() + from, c, size_t(m_buffer.size() - from))
                                                 : nullptr;
        if (hit)
            return static_cast<const char *>(hit) - m_buffer.constData();
        // The next search starts where the old bytes ended, so nothing is scanned twice.
        from = qMax(from, m_buffer.size());
        if (!fill())
            return -1;
    }
}

qsizetype XmlScanner::find(QByteArrayView what, qsizetype from)
{
    for (;;) {
        const qsizetype hit = QByteArrayView(m_buffer).indexOf(what, from);
        if (hit >= 0)
            return hit;
        // The search restarts what.size()-1 bytes before the old end, so a match split across
        // chunks is found: with "--" ending the buffer, "-->" turns up once ">" arrives.
        from = qMax(from, m_buffer.size() - what.size() + 1);
        if (!fill())
            return -1;
    }
}

XmlScanner::Token XmlScanner::next()
{
    if (m_state == Token::Invalid || m_state == Token::End)
        return m_state;
    // The end tag of a <name/> comes from this flag, on the call after its start tag.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        return m_state = Token::EndTag;
    }
    for (;;) {
        // What came before the token being read is no longer needed.
        if (m_pos >= kChunk) {
            // Views into the buffer are invalid after this, which is why readCell copies a value's
            // text out before the next token.
            m_buffer.remove(0, m_pos);
            m_pos = 0;
        }
        if (m_pos >= m_buffer.size() && !fill()) {
            // Input that stops with elements still open is refused.
            if (!m_open.empty())
                return fail();
            return m_state = Token::End;
        }
        if (m_buffer.at(m_pos) != '<')
            break;
        const std::optional<Token> token = readMarkup();
        if (token)
            return *token;
    }

    const qsizetype start = m_pos;
    qsizetype end = find('<', start);
    if (end < 0)
        end = m_buffer.size();
    m_text = QByteArrayView(m_buffer).sliced(start, end - start);
    // Text without '&' or '\r' needs no decoding, so appendText converts it directly.
    m_plain = !m_text.contains('&') && !m_text.contains('\r');
    m_cdata = false;
    m_pos = end;
    return m_state = Token::Text;
}

std::optional<XmlScanner::Token> XmlScanner::readMarkup()
{
    const qsizetype start = m_pos;
    // Up to nine bytes, the length of "<![CDATA[", are read ahead so the openers below are seen
    // whole; near the end of input fewer may be there.
    while (m_buffer.size() - start < 9 && fill()) {
    }
    if (m_buffer.size() - start > 1 && m_buffer.at(start + 1) != '?' && m_buffer.at(start + 1) != '!')
        return readTag(start);   // the usual case: an element's tag
    const QByteArrayView ahead = QByteArrayView(m_buffer).sliced(start);
    // Instructions and comments are passed over.
    static const struct {
        QByteArrayView open;
        QByteArrayView close;
    } skipped[] = {{"<?", "?>"}, {"<!--", "-->"}};
    for (const auto &markup : skipped) {
        if (!ahead.startsWith(markup.open))
            continue;
        const qsizetype end = find(markup.close, start + markup.open.size());
        if (end < 0)
            return fail();
        m_pos = end + markup.close.size();
        // No token: next() goes on scanning after the comment or instruction.
        return std::nullopt;
    }
    if (ahead.startsWith("<![CDATA[")) {
        const qsizetype end = find("]]>", start + 9);
        // CDATA outside any element, or without its "]]>", makes the part invalid.
        if (end < 0 || m_open.empty())
            return fail();
        m_text = QByteArrayView(m_buffer).sliced(start + 9, end - start - 9);
        m_plain = !m_text.contains('\r');
        // m_cdata keeps appendText from decoding '&' here, though '\r' is still made "\n".
        m_cdata = true;
        m_pos = end + 3;
        return m_state = Token::Text;
    }
    if (ahead.startsWith("<!"))   // a document type or something stranger
        return fail();
    // Reached for a lone '<' at the very end of input, where readTag fails for want of '>'.
    return readTag(start);
}

XmlScanner::Token XmlScanner::readTag(qsizetype start)
{
    // '>' may stand inside a quoted attribute value, so quotes are followed.
    qsizetype i = start + 1;
    char quote = 0;
    for (;; ++i) {
        if (i >= m_buffer.size() && !fill())
            return fail();
        const char c = m_buffer.at(i);
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '<')
                return fail();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        } else if (c == '<') {
            return fail();
        }
    }
    const QByteArrayView tag = QByteArrayView(m_buffer).sliced(start + 1, i - start - 1);
    m_pos = i + 1;

    const bool closing = tag.startsWith('/');
    // <c r="A1"/> ends in '/', and its body becomes c r="A1"; a closing tag loses its leading '/'.
    const bool selfClosing = !closing && tag.endsWith('/');
    QByteArrayView body = closing ? tag.sliced(1) : tag;
    if (selfClosing)
        body.chop(1);
    qsizetype nameEnd = 0;
    while (nameEnd < body.size() && !isSpace(body.at(nameEnd)))
        ++nameEnd;
    // A tag with no name, such as "< a>" or "</>", is invalid.
    if (nameEnd == 0)
        return fail();
    const QByteArrayView qualified = body.first(nameEnd);
    m_name = localName(qualified);
    m_attributes = body.sliced(nameEnd);

    if (closing) {
        // End tags match on the full prefixed name, so <x:c> must close with </x:c>, though name()
        // gives c for both.
        if (m_open.empty() || QByteArrayView(m_open.back()) != qualified)
            return fail();
        m_open.pop_back();
        return m_state = Token::EndTag;
    }
    if (selfClosing)
        m_pendingEnd = true;
    else
        m_open.emplace_back(qualified.data(), size_t(qualified.size()));
    return m_state = Token::StartTag;
}

bool XmlScanner::attribute(QByteArrayView wanted, QByteArrayView *value) const
{
    const QByteArrayView s = m_attributes;
    qsizetype i = 0;
    // Pairs are read in order and the first whose local name matches wins, so "r:id" answers "id".
    // A name without '=' or a value without quotes ends the scan with false.
    while (i < s.size()) {
        while (i < s.size() && isSpace(s.at(i)))
            ++i;
        const qsizetype nameStart = i;
        while (i < s.size() && s.at(i) != '=' && !isSpace(s.at(i)))
            ++i;
        const QByteArrayView name = s.sliced(nameStart, i - nameStart);
        while (i < s.size() && isSpace(s.at(i)))
            ++i;
        if (i >= s.size() || s.at(i) != '=')
            return false;
        ++i;
        while (i < s.size() && isSpace(s.at(i)))
            ++i;
        if (i >= s.size() || (s.at(i) != '"' && s.at(i) != '\''))
            return false;
        const char quote = s.at(i++);
        const qsizetype valueStart = i;
        while (i < s.size() && s.at(i) != quote)
            ++i;
        if (localName(name) == wanted) {
            *value = s.sliced(valueStart, i - valueStart);
            return true;
        }
        ++i;
    }
    return false;
}

bool XmlScanner::appendText(QString *out) const
{
    if (m_plain) {
        out->append(QString::fromUtf8(m_text));
        return true;
    }
    // Line ends become "\n", as XML asks; references are replaced.
    QByteArray bytes;
    bytes.reserve(m_text.size());
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        const char c = m_text.at(i);
        // CR LF and a lone CR both become one LF: "a\r\nb" gives "a\nb".
        if (c == '\r') {
            bytes.append('\n');
            if (i + 1 < m_text.size() && m_text.at(i + 1) == '\n')
                ++i;
        } else if (c == '&' && !m_cdata) {
            char32_t character = 0;
            const qsizetype length = decodeReference(m_text.sliced(i), &character);
            // An unknown reference fails the whole text, and nothing is appended to out.
            if (length == 0)
                return false;
            bytes.append(QString::fromUcs4(&character, 1).toUtf8());
            // length counts the '&' through the ';', and the loop's ++i steps past the last of
            // them.
            i += length - 1;
        } else {
            bytes.append(c);
        }
    }
    out->append(QString::fromUtf8(bytes));
    return true;
}

} // namespace sheets
