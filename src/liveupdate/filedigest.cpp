/*
 * Computes a file's digest as upper-case hexadecimal text. CRC-32 goes through zlib in 1 MiB
 * blocks, and MD5 or SHA-1 through QCryptographicHash reading the open file. A failed open or read
 * gives an empty string, the same as type None.
 */
#include "liveupdate/filedigest.h"

#include <QCryptographicHash>
#include <QFile>

#include <zlib.h>

namespace korvel {

QString fileDigest(const QString &path, TJFCAppUpdate::THashType type)
{
    if (type == TJFCAppUpdate::None)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};

    if (type == TJFCAppUpdate::CRC32) {
        uLong crc = crc32(0L, Z_NULL, 0);
        QByteArray block;
        while (!(block = file.read(1 << 20)).isEmpty())
            crc = crc32(crc, reinterpret_cast<const Bytef *>(block.constData()), uInt(block.size()));
        // A read error also ends the loop through an empty block, so without this check a
        // truncated CRC would be returned as if valid.
        if (file.error() != QFileDevice::NoError)
            return {};
        // Width 8 with '0' fill keeps leading zeros, so a CRC of 0x1A2B comes out as 00001A2B.
        return QStringLiteral("%1").arg(quint32(crc), 8, 16, QLatin1Char('0')).toUpper();
    }

    // Any type that reaches this line and is not MD5 is hashed with SHA-1.
    QCryptographicHash hash(type == TJFCAppUpdate::MD5 ? QCryptographicHash::Md5 : QCryptographicHash::Sha1);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

} // namespace korvel
