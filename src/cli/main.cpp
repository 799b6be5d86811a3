#include <cstdio>

int main()
{
    std::puts("tamsel-cli");
    return 0;
}
