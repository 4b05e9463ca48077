"""The equipment database's tables, as resources/schema.txt declares them.

The program takes its schema from the same file (cmake/schema.cmake), so the
data set tools and the program cannot disagree on a column.
"""

import collections
import os

SCHEMA_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..',
                           'resources', 'schema.txt')

Column = collections.namedtuple('Column',
                                'name type not_null default key')


class Table(collections.namedtuple('Table', 'name columns')):
    @property
    def column_names(self):
        return [c.name for c in self.columns]

    @property
    def text_columns(self):
        """Columns declared varchar: they hold text, the others numbers."""
        return tuple(c.name for c in self.columns
                     if c.type.startswith('varchar'))

    def create_sql(self):
        """The CREATE TABLE statement, as the program writes it."""
        lines = ['CREATE TABLE %s (\n' % self.name]
        for c in self.columns:
            lines.append('  %s %s%s DEFAULT %s,\n' % (
                c.name, c.type, ' NOT NULL' if c.not_null else '', c.default))
        key = ', '.join(c.name for c in self.columns if c.key)
        lines.append('  PRIMARY KEY (%s)\n);\n' % key)
        return ''.join(lines)


def read(path=SCHEMA_PATH):
    """The tables in order of creation, by name (an ordered dict)."""
    tables = collections.OrderedDict()
    with open(path) as f:
        for number, line in enumerate(f, 1):
            fields = line.split('#', 1)[0].split()
            if not fields:
                continue
            if len(fields) != 6 or fields[3] not in ('null', 'not-null') \
                    or fields[5] not in ('key', '-'):
                raise ValueError('%s:%d: not a column line: %r'
                                 % (path, number, line))
            table, name, type_, null, default, key = fields
            tables.setdefault(table, Table(table, [])).columns.append(
                Column(name, type_, null == 'not-null', default, key == 'key'))
    return tables


def create_sql(tables):
    """The whole schema, one statement per table, as the program runs it."""
    return ''.join(t.create_sql() for t in tables.values())
