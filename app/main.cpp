// Quarvo: program entry point.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("Quarvo: Startablauf noch nicht vollständig.\n");
    return 0;
}
