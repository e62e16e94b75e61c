#include "collection/CollectionTool.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    return vantry::runCollectionTool(app.arguments().mid(1));
}
