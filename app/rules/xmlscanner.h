#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QIODevice;

namespace sheets {

// Reads the plain XML of spreadsheet parts as tags and text, straight from
// the UTF-8 bytes. A sheet holds millions of cells, and a general XML reader
// spends most of its time on what these parts never use, so this one knows
// only elements, attributes, text, CDATA, comments and the five named and the
// numeric character references. It still refuses what is not well formed:
// an unclosed tag, an end tag that does not match, an unknown reference, a
// document type (whose entities could be made to grow without bound).
class XmlScanner {
public:
    enum class Token { StartTag, EndTag, Text, End, Invalid };

    // Reads the device in pieces as it goes: a large part is never held whole.
    explicit XmlScanner(QIODevice *device);
    explicit XmlScanner(QByteArray bytes);

    Token next();

    // Of the tag just read, its name without a prefix ("x:row" is "row").
    // A tag written <c/> comes as a start tag followed by its end tag.
    QByteArrayView name() const { return m_name; }
    // The raw value of the tag's attribute of that name, prefix left out,
    // and whether it was there. Attribute values here are numbers and codes,
    // so references in them are not decoded.
    bool attribute(QByteArrayView localName, QByteArrayView *value) const;

    // The text just read, entities decoded and line ends made "\n";
    // false for a reference that is not known.
    bool appendText(QString *out) const;
    QByteArrayView rawText() const { return m_text; }
    bool textIsPlain() const { return m_plain; }   // nothing to decode

    // From a start tag: the text of the element up to its end tag, with any
    // elements inside it skipped; false when the part is not well formed.
    bool readElementText(QString *out)
    {
        return readContent([&] { return appendText(out); });
    }
    // From a start tag: on past its end tag.
    bool skipElement()
    {
        return readContent([] { return true; });
    }
    // From a start tag: on past its end tag, calling onText for each piece of
    // its own text (not that of elements inside it).
    template <typename OnText>
    bool readContent(OnText onText)
    {
        for (int depth = 1;;) {
            switch (next()) {
            case Token::StartTag:
                ++depth;
                break;
            case Token::EndTag:
                if (--depth == 0)
                    return true;
                break;
            case Token::Text:
                if (depth == 1 && !onText())
                    return false;
                break;
            case Token::End:
            case Token::Invalid:
                return false;
            }
        }
    }
    // From a start tag: on past its end tag, calling onChild at the start tag
    // of each element right inside it; onChild reads that element through its
    // end tag.
    template <typename OnChild>
    bool readChildren(OnChild onChild)
    {
        for (;;) {
            switch (next()) {
            case Token::StartTag:
                if (!onChild())
                    return false;
                break;
            case Token::EndTag:
                return true;
            case Token::Text:
                break;
            case Token::End:
            case Token::Invalid:
                return false;
            }
        }
    }

private:
    bool fill();                              // more bytes; false at the end
    Token fail() { return m_state = Token::Invalid; }
    std::optional<Token> readMarkup();   // nothing for a comment or instruction
    Token readTag(qsizetype start);
    qsizetype find(char c, qsizetype from);   // -1 at the end of input
    qsizetype find(QByteArrayView what, qsizetype from);

    QIODevice *m_device = nullptr;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atEnd = false;

    Token m_state = Token::Text;
    QByteArrayView m_name;
    QByteArrayView m_attributes;               // the tag's text after its name
    QByteArrayView m_text;
    bool m_plain = true;
    bool m_cdata = false;
    bool m_pendingEnd = false;                 // after <name/>
    std::vector<std::string> m_open;           // names of the open elements
};

} // namespace sheets
