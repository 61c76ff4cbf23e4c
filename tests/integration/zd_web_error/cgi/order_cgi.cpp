// A CGI program of the pharmacy's web pages whose order lookup fails: the exception goes
// unhandled, and the web server's client gets the library's error page.
#include <cstdio>
#include <stdexcept>

#include "exception/processing/library_start.h"

namespace {

__attribute__((noinline)) void FindOrder(int number) {
    if (number > 0) {
        throw std::runtime_error("Pedido 7 nao encontrado");
    }
}

}  // namespace

int main() {
    startupComplete();
    FindOrder(7);
    std::fputs("Content-Type: text/html\r\n\r\n<p>Pedido 7</p>", stdout);
    return 0;
}
