/*
 * Encodes and decodes DNS messages for mDNS. parseMessage checks the 12-byte header, then a Reader
 * walks the questions and the three record sections in order, sharing one position that each read
 * advances. Any malformed part rejects the whole packet, while record types other than A, AAAA,
 * PTR, SRV and TXT are skipped. Names are held as dotted text, with dots and backslashes inside
 * labels escaped, and splitName reverses that escaping. writeMessage emits the header and sections
 * through a Writer that replaces repeated name suffixes with pointers to their first occurrence.
 */
#include "core/cast/mdns_message.h"

#include <QHash>

#include <algorithm>

namespace calyra::mdns {

namespace {

constexpr qsizetype kHeaderSize = 12;
// Both limits count wire bytes: each label's length byte plus its content, and the closing zero
// byte for a whole name.
constexpr int kMaxLabel = 63;
constexpr int kMaxName = 255;
// A name has at most 127 labels; more jumps than that can only be a loop.
constexpr int kMaxJumps = 128;
// In questions this bit is the unicast-response flag; in records it is the cache-flush flag. The
// low 15 bits hold the class.
constexpr quint16 kTopBit = 0x8000;

// Reads big-endian; callers must already have checked that both bytes exist.
quint16 read16(QByteArrayView data, qsizetype at)
{
    return quint16((quint8(data[at]) << 8) | quint8(data[at + 1]));
}

quint32 read32(QByteArrayView data, qsizetype at)
{
    return (quint32(read16(data, at)) << 16) | read16(data, at + 2);
}

void append16(QByteArray &out, quint16 value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

void append32(QByteArray &out, quint32 value)
{
    append16(out, quint16(value >> 16));
    append16(out, quint16(value & 0xFFFF));
}

// Escapes dots and backslashes so a label holding a dot survives splitName. For example, appending
// the label a.b to the name x gives x.a\.b.
void appendEscapedLabel(QByteArray &name, QByteArrayView label)
{
    if (!name.isEmpty())
        name.append('.');
    for (char c : label) {
        if (c == '.' || c == '\\')
            name.append('\\');
        name.append(c);
    }
}

// An empty name gives no labels. A trailing dot leaves an empty last label, so "a.b." splits into
// a, b and an empty label, which writeName then refuses.
QList<QByteArray> splitName(QByteArrayView name)
{
    QList<QByteArray> labels;
    QByteArray label;
    bool escaped = false;
    for (char c : name) {
        if (escaped) {
            label.append(c);
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '.') {
            labels.append(label);
            label.clear();
        } else {
            label.append(c);
        }
    }
    if (!label.isEmpty() || !labels.isEmpty())
        labels.append(label);
    return labels;
}

class Reader
{
public:
    explicit Reader(QByteArrayView packet)
        : m_data(packet)
    {
    }

    // Reads the name at `pos`; `end` bounds the bytes the name may take in place (its record's
    // data), while a pointer may lead anywhere before the name.
    bool readName(qsizetype &pos, qsizetype end, QByteArray &name) const
    {
        name.clear();
        qsizetype cursor = pos;
        qsizetype bound = end;
        // Each pointer must lead before the start of the run of labels it ends, so every jump
        // goes strictly backwards and no loop is possible.
        qsizetype runStart = pos;
        bool jumped = false;
        int jumps = 0;
        // Starts at 1 to count the closing zero byte.
        int wireLength = 1;
        for (;;) {
            // Before any jump, reads are bounded by `end`; after a jump, by the whole packet.
            if (cursor >= bound)
                return false;
            const auto length = quint8(m_data[cursor]);
            switch (length & 0xC0) {
            case 0x00: {
                if (length == 0) {
                    // `pos` moves past the name only if no pointer was followed; otherwise it was
                    // already set just past the first pointer.
                    if (!jumped)
                        pos = cursor + 1;
                    return true;
                }
                // The length byte and the label's bytes must lie before the bound. A 3-byte label
                // whose length byte sits at 20 needs a bound of at least 24.
                if (length >= bound - cursor)
                    return false;
                wireLength += 1 + length;
                if (wireLength > kMaxName)
                    return false;
                appendEscapedLabel(name, m_data.sliced(cursor + 1, length));
                cursor += 1 + length;
                break;
            }
            case 0xC0: {
                if (bound - cursor < 2)
                    return false;
                const qsizetype target = read16(m_data, cursor) & 0x3FFF;
                // A pointer must target strictly before the current run of labels. For example, a
                // name at 40 cannot point to 40 or beyond; once it jumps to 12, any later pointer
                // must go below 12.
                if (target >= runStart || ++jumps > kMaxJumps)
                    return false;
                if (!jumped)
                    pos = cursor + 2;
                jumped = true;
                runStart = target;
                cursor = target;
                // After a jump the name may use any byte of the packet, not only the record's
                // data.
                bound = m_data.size();
                break;
            }
            default: // 01 and 10: extended and reserved label types
                return false;
            }
        }
    }

    bool readQuestion(qsizetype &pos, Question &question) const
    {
        // The four bytes after the name hold the type and the class.
        if (!readName(pos, m_data.size(), question.name) || m_data.size() - pos < 4)
            return false;
        question.type = RecordType(read16(m_data, pos));
        const quint16 qclass = read16(m_data, pos + 2);
        question.qclass = qclass & ~kTopBit;
        question.unicastResponse = qclass & kTopBit;
        pos += 4;
        return true;
    }

    enum class Outcome { Kept, Skipped, Malformed };

    Outcome readRecord(qsizetype &pos, ResourceRecord &record) const
    {
        // Ten fixed bytes follow the name: type, class, 32-bit TTL and data length.
        if (!readName(pos, m_data.size(), record.name) || m_data.size() - pos < 10)
            return Outcome::Malformed;
        const quint16 type = read16(m_data, pos);
        const quint16 rrclass = read16(m_data, pos + 2);
        record.rrclass = rrclass & ~kTopBit;
        record.cacheFlush = rrclass & kTopBit;
        record.ttl = read32(m_data, pos + 4);
        const quint16 dataLength = read16(m_data, pos + 8);
        const qsizetype start = pos + 10;
        if (dataLength > m_data.size() - start)
            return Outcome::Malformed;
        const qsizetype end = start + dataLength;
        // `pos` moves by the declared data length whatever the data holds, so a skipped type still
        // leaves the reader at the next record.
        pos = end;
        record.type = RecordType(type);
        switch (record.type) {
        case RecordType::A:
            if (dataLength != 4)
                return Outcome::Malformed;
            // read32 returns the address as a host-order integer, which is the form this
            // constructor takes.
            record.address = QHostAddress(read32(m_data, start));
            return Outcome::Kept;
        case RecordType::Aaaa: {
            if (dataLength != 16)
                return Outcome::Malformed;
            Q_IPV6ADDR bytes;
            std::copy_n(m_data.data() + start, 16, bytes.c);
            record.address = QHostAddress(bytes);
            return Outcome::Kept;
        }
        case RecordType::Ptr: {
            qsizetype at = start;
            // `at == end` requires the name to fill the record data exactly, with no trailing
            // bytes.
            return readName(at, end, record.ptrName) && at == end ? Outcome::Kept : Outcome::Malformed;
        }
        case RecordType::Srv: {
            // The minimum is three 16-bit fields plus one byte for the shortest target name, the
            // root.
            if (dataLength < 7)
                return Outcome::Malformed;
            record.srv.priority = read16(m_data, start);
            record.srv.weight = read16(m_data, start + 2);
            record.srv.port = read16(m_data, start + 4);
            qsizetype at = start + 6;
            return readName(at, end, record.srv.target) && at == end ? Outcome::Kept : Outcome::Malformed;
        }
        case RecordType::Txt:
            // The data is a run of length-prefixed strings. A length running past the record's end
            // is malformed, and empty strings are dropped.
            for (qsizetype at = start; at < end;) {
                const auto length = quint8(m_data[at]);
                if (length >= end - at)
                    return Outcome::Malformed;
                if (length > 0)
                    record.txt.append(m_data.sliced(at + 1, length).toByteArray());
                at += 1 + length;
            }
            return Outcome::Kept;
        }
        // Unknown types are skipped rather than rejected, with `pos` already past their data.
        return Outcome::Skipped;
    }

    bool readRecords(qsizetype &pos, quint16 count, QList<ResourceRecord> &records) const
    {
        // A malformed record aborts the whole section, and so the whole message.
        for (quint16 i = 0; i < count; ++i) {
            ResourceRecord record;
            switch (readRecord(pos, record)) {
            case Outcome::Malformed:
                return false;
            case Outcome::Kept:
                records.append(std::move(record));
                break;
            case Outcome::Skipped:
                break;
            }
        }
        return true;
    }

private:
    QByteArrayView m_data;
};

class Writer
{
public:
    // Checks every label (1 to 63 bytes) and the total wire length before writing, so a refused
    // name adds no bytes.
    bool writeName(QByteArrayView name)
    {
        const QList<QByteArray> labels = splitName(name);
        int wireLength = 1;
        for (const QByteArray &label : labels) {
            if (label.isEmpty() || label.size() > kMaxLabel)
                return false;
            wireLength += 1 + int(label.size());
        }
        if (wireLength > kMaxName)
            return false;
        // Each suffix is tried, starting with the whole name. A suffix written before ends the
        // name with a pointer. For example, after _googlecast._tcp.local is written at offset 12,
        // the name x._googlecast._tcp.local writes label x, then 0xC00C.
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const QByteArray suffix = suffixKey(labels, i);
            if (const auto known = m_suffixes.constFind(suffix); known != m_suffixes.cend()) {
                append16(m_out, quint16(0xC000 | *known));
                return true;
            }
            // A pointer holds only 14 bits, so suffixes starting at or beyond 0x4000 are not
            // recorded.
            if (m_out.size() < 0x4000)
                m_suffixes.insert(suffix, quint16(m_out.size()));
            m_out.append(char(labels[i].size()));
            m_out.append(labels[i]);
        }
        // Reached only when no suffix was found, so the name ends in the root label.
        m_out.append('\0');
        return true;
    }

    bool writeRecord(const ResourceRecord &record)
    {
        if (!writeName(record.name))
            return false;
        append16(m_out, quint16(record.type));
        append16(m_out, quint16(record.rrclass | (record.cacheFlush ? kTopBit : 0)));
        append32(m_out, record.ttl);
        // The data length is known only after the data is written, so a zero placeholder goes here
        // and is filled in below.
        const qsizetype lengthAt = m_out.size();
        append16(m_out, 0);
        switch (record.type) {
        case RecordType::A:
            append32(m_out, record.address.toIPv4Address());
            break;
        case RecordType::Aaaa: {
            const Q_IPV6ADDR bytes = record.address.toIPv6Address();
            m_out.append(reinterpret_cast<const char *>(bytes.c), 16);
            break;
        }
        case RecordType::Ptr:
            if (!writeName(record.ptrName))
                return false;
            break;
        case RecordType::Srv:
            append16(m_out, record.srv.priority);
            append16(m_out, record.srv.weight);
            append16(m_out, record.srv.port);
            if (!writeName(record.srv.target))
                return false;
            break;
        case RecordType::Txt:
            for (const QByteArray &text : record.txt) {
                // Each string takes a one-byte length, so empty strings and strings over 255 bytes
                // are refused.
                if (text.isEmpty() || text.size() > 255)
                    return false;
                m_out.append(char(text.size()));
                m_out.append(text);
            }
            break;
        }
        const qsizetype dataLength = m_out.size() - lengthAt - 2;
        if (dataLength > 0xFFFF)
            return false;
        m_out[lengthAt] = char(dataLength >> 8);
        m_out[lengthAt + 1] = char(dataLength & 0xFF);
        return true;
    }

    QByteArray &out() { return m_out; }

private:
    // Case kept: a pointer to "Foo" must not stand for "foo".
    static QByteArray suffixKey(const QList<QByteArray> &labels, qsizetype from)
    {
        QByteArray key;
        for (qsizetype i = from; i < labels.size(); ++i)
            appendEscapedLabel(key, labels[i]);
        return key;
    }

    QByteArray m_out;
    QHash<QByteArray, quint16> m_suffixes;
};

} // namespace

bool sameName(QByteArrayView a, QByteArrayView b)
{
    // Compares the escaped text directly, ignoring case.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Returns the first label with escapes removed. For My\.TV._googlecast._tcp.local it gives My.TV,
// and for an empty name it gives an empty array.
QByteArray firstLabel(QByteArrayView name)
{
    const QList<QByteArray> labels = splitName(name);
    return labels.isEmpty() ? QByteArray() : labels.first();
}

std::optional<Message> parseMessage(QByteArrayView packet)
{
    // Anything shorter than the header cannot be a message.
    if (packet.size() < kHeaderSize)
        return std::nullopt;
    Reader reader(packet);
    Message message;
    message.id = read16(packet, 0);
    message.flags = read16(packet, 2);
    const quint16 questions = read16(packet, 4);
    qsizetype pos = kHeaderSize;
    // The header words at offsets 4, 6, 8 and 10 give the counts, and the sections are read in
    // that order from one shared position.
    for (quint16 i = 0; i < questions; ++i) {
        Question question;
        if (!reader.readQuestion(pos, question))
            return std::nullopt;
        message.questions.append(std::move(question));
    }
    if (!reader.readRecords(pos, read16(packet, 6), message.answers)
        || !reader.readRecords(pos, read16(packet, 8), message.authorities)
        || !reader.readRecords(pos, read16(packet, 10), message.additionals))
        return std::nullopt;
    return message;
}

QByteArray writeMessage(const Message &message)
{
    // Each count must fit its 16-bit header field. Too many entries, or any name or record that
    // cannot be written, yields an empty array.
    const auto sections = {message.questions.size(), message.answers.size(), message.authorities.size(),
                           message.additionals.size()};
    for (qsizetype count : sections) {
        if (count > 0xFFFF)
            return {};
    }
    Writer writer;
    QByteArray &out = writer.out();
    append16(out, message.id);
    append16(out, message.flags);
    for (qsizetype count : sections)
        append16(out, quint16(count));
    for (const Question &question : message.questions) {
        if (!writer.writeName(question.name))
            return {};
        append16(out, quint16(question.type));
        append16(out, quint16(question.qclass | (question.unicastResponse ? kTopBit : 0)));
    }
    for (const auto *section : {&message.answers, &message.authorities, &message.additionals}) {
        for (const ResourceRecord &record : *section) {
            if (!writer.writeRecord(record))
                return {};
        }
    }
    return out;
}

// Builds a one-question IN-class message; the result is empty when the name cannot be encoded.
QByteArray writeQuery(const QByteArray &name, RecordType type, bool unicastResponse, quint16 id)
{
    Message query;
    query.id = id;
    query.questions.append(Question{name, type, kClassIn, unicastResponse});
    return writeMessage(query);
}

} // namespace calyra::mdns
