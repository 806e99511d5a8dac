// libFuzzer target for stored page files (.KRP): the header, the walk over
// every page record and the pages themselves must never crash, hang or read
// outside the data, whatever the bytes; a page that reads must also draw.
#include <cstdint>
#include <cstdlib>

#include <QGuiApplication>
#include <QImage>

#include "output/pagelist.h"
#include "output/stream.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_pagefile";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;

    auto *stream = new TKRStream(qint64(1) << 30);
    stream->write(reinterpret_cast<const char *>(data), qint64(size));
    TKRPageList pages;
    pages.attach(stream, true);
    if (!pages.readHeader())
        return 0;
    const int damaged = pages.firstDamagedRecord();
    const int count = pages.pageCount();
    if (damaged < 0 || damaged > count)
        abort();
    // Forwards, backwards and jumping, as a viewer does.
    const int order[] = {1, count, 2, count - 1, 1, count / 2};
    for (int n : order) {
        const std::unique_ptr<PageMetafile> page = pages.readPage(n);
        if (!page)
            continue;
        if (damaged == 0 || n < damaged) {
            page->textRecords();
            page->toImage(8);
        }
    }
    return 0;
}
