#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>

#include <optional>

namespace calyra::mdns {

// Record types discovery reads; anything else (NSEC among them) is skipped while parsing.
enum class RecordType : quint16 {
    A = 1,
    Ptr = 12,
    Txt = 16,
    Aaaa = 28,
    Srv = 33,
};

inline constexpr quint16 kClassIn = 1;
inline constexpr quint16 kFlagResponse = 0x8000;
inline constexpr quint16 kFlagAuthoritative = 0x0400;

// Names are kept in presentation form as raw bytes: labels joined by '.', with '.' and '\'
// inside a label escaped by '\'. Compare them with sameName(): DNS names ignore ASCII case.
[[nodiscard]] bool sameName(QByteArrayView a, QByteArrayView b);
// The first label of a name, unescaped.
[[nodiscard]] QByteArray firstLabel(QByteArrayView name);

struct Question
{
    QByteArray name;
    RecordType type = RecordType::Ptr;
    quint16 qclass = kClassIn;
    // The top bit of the class: the asker wants a unicast answer.
    bool unicastResponse = false;

    friend bool operator==(const Question &, const Question &) = default;
};

struct SrvData
{
    quint16 priority = 0;
    quint16 weight = 0;
    quint16 port = 0;
    QByteArray target;

    friend bool operator==(const SrvData &, const SrvData &) = default;
};

struct ResourceRecord
{
    QByteArray name;
    RecordType type = RecordType::A;
    quint16 rrclass = kClassIn;
    // The top bit of the class in answers: this record replaces the cached ones of its name and type.
    bool cacheFlush = false;
    quint32 ttl = 0;

    QByteArray ptrName;    // Ptr
    SrvData srv;           // Srv
    QList<QByteArray> txt; // Txt: its strings, usually "key=value"
    QHostAddress address;  // A, Aaaa

    friend bool operator==(const ResourceRecord &, const ResourceRecord &) = default;
};

struct Message
{
    quint16 id = 0;
    quint16 flags = 0;
    QList<Question> questions;
    QList<ResourceRecord> answers;
    QList<ResourceRecord> authorities;
    QList<ResourceRecord> additionals;

    [[nodiscard]] bool isResponse() const { return flags & kFlagResponse; }
    [[nodiscard]] int opcode() const { return (flags >> 11) & 0xF; }
    [[nodiscard]] int rcode() const { return flags & 0xF; }

    friend bool operator==(const Message &, const Message &) = default;
};

// Every byte is the sender's: any fault (a count beyond the records, a length beyond the packet,
// a compression pointer that does not point backwards, a reserved label type, a label or name
// too long, a record whose data does not fit its type) rejects the whole packet.
[[nodiscard]] std::optional<Message> parseMessage(QByteArrayView packet);

// Names are compressed against earlier ones. Empty when a name cannot be written (a label over
// 63 bytes, a name over 255).
[[nodiscard]] QByteArray writeMessage(const Message &message);

[[nodiscard]] QByteArray writeQuery(const QByteArray &name, RecordType type, bool unicastResponse, quint16 id = 0);

} // namespace calyra::mdns
