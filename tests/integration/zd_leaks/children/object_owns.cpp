#include <cstring>

#include "recording_dispatcher.h"

// A window-like object that owns a buffer it allocates itself and is never freed.
class TLeakyForm {
  public:
    TLeakyForm() : caption_(new char[100]) { std::strcpy(caption_, "Pedidos"); }
    virtual ~TLeakyForm() { delete[] caption_; }

  private:
    char* caption_;
};

TLeakyForm* volatile form;

int main() {
    form = new TLeakyForm;
    return 0;
}
