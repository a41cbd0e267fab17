// LEXFORGE: compiles a dictionary source text into the dictionary file KIROS loads.
//   lexforge infilename outfilename
// Exit status 1 after a compile and after every ordinary error, 2 after an invalid header
// field, 0 after a direct-translation run that wrote its table.
// The shell of the compiler: the command line, the files and the standard streams.
#include "dict/compile.h"
#include "dict/layouts/file_sink.h"
#include "dict/print_stat.h"
#include "dict/store/store.h"

#include "host/close_stream.h"
#include "host/same_file.h"
#include "host/std_fds.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The report and the refusal lines went to standard output, the messages to standard error:
// a failed write on either ends the run with a status that is not 0.
int finish(int status) {
    if (!host::close_stream(stdout)) {
        std::fprintf(stderr, "ERROR: Could not write standard output: %s\n", std::strerror(errno));
        status = 1;
    }
    if (std::fflush(stderr) != 0 || std::ferror(stderr))
        status = 1;
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (!host::open_std_fds())
        return 1;
    std::fprintf(stderr, "KIROS Dictionary Compilar, Ver 0.99. %s\n\n", lex::kNotice);
    lex::Compiler c;
    lex::alloc_store(c);
    if (argc < 3) {
        std::fputs("Syntax is: LEXFORGE infilename outfilename\n", stderr);
        return finish(1);
    }
    std::FILE* source = std::fopen(argv[1], "r");
    if (source == nullptr) {
        std::fprintf(stderr, "ERROR: File not found: %s\n", argv[1]);
        return finish(1);
    }
    // However the output is spelled (./x, dir/../x, a link), it must not be the source.
    if (host::is_regular(fileno(source)) && host::same_file(fileno(source), argv[2])) {
        std::fprintf(stderr, "ERROR: Output file is the source file: %s\n", argv[2]);
        std::fclose(source);
        return finish(1);
    }
    // The report would land at the end of the source, or amid it.
    if (host::is_regular(fileno(source)) && host::same_file(fileno(source), 1)) {
        std::fprintf(stderr, "ERROR: Standard output is the source file: %s\n", argv[1]);
        std::fclose(source);
        return finish(1);
    }
    lex::FileSink sink(argv[2]);
    c.fp = source;
    c.infilename = argv[1];
    c.outfilename = argv[2];
    c.sink = &sink;
    const int status = lex::compile(c, lex::print_stat);
    std::fclose(source);
    return finish(status);
}
