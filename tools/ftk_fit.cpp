#include <cstdio>

int main() {
    std::puts("ftk-fit");
    return 0;
}
