// LEXFORGE: compiles a dictionary source text into the dictionary file KIROS loads.
//   lexforge infilename outfilename
// Exit status 1 after a compile and after every ordinary error, 2 after an invalid header
// field, 0 after a direct-translation run that wrote its table.
// The shell of the compiler: the command line, the files and the standard streams.
#include "dict/compile.h"
#include "dict/layouts/file_sink.h"
#include "dict/print_stat.h"
#include "dict/store/store.h"
#include "pc/boot.h"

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

int refuse_source(std::FILE* source, const char* format, const char* name) {
    std::fprintf(stderr, format, name);
    std::fclose(source);
    return finish(1);
}

// The output a closed standard output stands for (/dev/stdout): it cannot be created, as
// nothing written to it would arrive.
class ClosedOutput : public lex::Sink {
  public:
    bool open() override { return false; }
    bool write(std::span<const std::uint8_t>) override { return false; }
    bool commit() override { return false; }
    void discard() override {}
};

} // namespace

int main(int argc, char** argv) {
    host::ClosedStdFds closed;
    if (!host::open_std_fds(&closed))
        return 1;
    // The source is opened before anything is said: with standard error on it, even the
    // banner would land in the source.
    std::FILE* source = argc >= 3 ? std::fopen(argv[1], "r") : nullptr;
    if (source != nullptr && host::writes_into(2, fileno(source))) {
        std::fclose(source);
        return 1;
    }
    std::fprintf(stderr, "KIROS Dictionary Compilar, Ver 0.99. %s\n\n", lex::kNotice);
    lex::Compiler c;
    if (!lex::alloc_store(c)) {
        if (source != nullptr)
            std::fclose(source);
        return finish(1);
    }
    if (argc < 3) {
        std::fputs("Syntax is: LEXFORGE infilename outfilename\n", stderr);
        return finish(1);
    }
    if (source == nullptr) {
        std::fprintf(stderr, "ERROR: File not found: %s\n", argv[1]);
        return finish(1);
    }
    if (host::reads_closed_input(closed, fileno(source)))
        return refuse_source(source, "ERROR: Could not read source file: %s\n", argv[1]);
    // However the output is spelled (./x, dir/../x, a link), it must not be the source.
    if (host::is_regular(fileno(source)) && host::same_file(fileno(source), argv[2]))
        return refuse_source(source, "ERROR: Output file is the source file: %s\n", argv[2]);
    // The report would land at the end of the source, or amid it.
    if (host::is_regular(fileno(source)) && host::same_file(fileno(source), 1))
        return refuse_source(source, "ERROR: Standard output is the source file: %s\n", argv[1]);
    lex::FileSink file(argv[2]);
    ClosedOutput closed_output;
    c.fp = source;
    c.infilename = argv[1];
    c.outfilename = argv[2];
    c.sink = host::names_closed_output(closed, argv[2]) ? static_cast<lex::Sink*>(&closed_output)
                                                        : &file;
    // DOS and its drive, for the report's look at the file written; no resident service.
    dos::Machine machine;
    dos::boot(machine, {});
    const int status =
        lex::compile(c, [&machine](const lex::Compiler& done) { lex::print_stat(done, machine); });
    std::fclose(source);
    return finish(status);
}
