// The compile's steps in the order lexforge makes them, and a compile into memory.
#include "dict/compile.h"

#include "dict/layouts/sink.h"
#include "dict/layouts/writer.h"
#include "dict/memory_stream.h"
#include "dict/source/reader.h"
#include "dict/store/order.h"
#include "dict/store/store.h"

#include <new>

namespace lex {

int compile(Compiler& c, const PrintStat& print_stat) {
    int end = action_loop(c);
    // Whatever differs from kCompile is already the exit status: 2 after a bad header field, or
    // the 0 or 1 of a direct-translation run. Nothing was stored to sort, so the steps below are
    // skipped.
    if (end != kCompile)
        return end;
    sort_entries(c);
    fill_headers(c);
    // A refused output ends with the same status 1 as a finished compile, but without the report,
    // so the status alone does not tell the two apart.
    if (output_binary(c) == kRefused)
        return 1;
    print_stat(c);
    return 1;
}

Compiled compile_source(Compiler& c, std::FILE* source, const char* source_name,
                        const char* output_name) {
    MemoryStream out;
    MemoryStream err;
    MemorySink sink;
    c.fp = source;
    c.infilename = source_name;
    c.outfilename = output_name;
    c.sink = &sink;
    c.out = out.file();
    c.err = err.file();
    Compiled r;
    // Without its blocks the compile is not run at all; the code below still detaches the record
    // and collects whatever the streams hold.
    if (!alloc_store(c))
        r.status = 1;
    else
        r.status = compile(c, [&sink](const Compiler& k) {
            print_report(k, sink.committed() ? static_cast<std::int32_t>(sink.bytes().size()) : 0);
        });
    // The sink and both memory streams are locals of this function, so `c`, which the caller
    // keeps, must not go on pointing at them.
    c.fp = nullptr;
    c.sink = nullptr;
    c.out = nullptr;
    c.err = nullptr;
    r.out = out.text();
    r.err = err.text();
    r.written = sink.committed();
    if (r.written)
        r.bytes = sink.bytes();
    r.failure = c.failure;
    r.totals = totals_of(c);
    return r;
}

Compiled compile_source(Compiler& c, std::string_view source, const char* output_name) {
    std::string text(source);
    // The stream reads straight out of `text`, so that copy has to stay alive and unchanged until
    // the stream is closed.
    std::FILE* f = fmemopen(text.data(), text.size(), "r");
    if (f == nullptr)
        throw std::bad_alloc();
    Compiled r = compile_source(c, f, "source", output_name);
    std::fclose(f);
    return r;
}

Compiled compile_source(std::string_view source, const char* output_name) {
    Compiler c;
    return compile_source(c, source, output_name);
}

} // namespace lex
