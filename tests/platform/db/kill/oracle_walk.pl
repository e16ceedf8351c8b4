# For each folder given, every tag walked by XBase::Index in key order:
# "folder|TAG|key|recno".
use strict;
use warnings;
use XBase::Index;

my @tags = (['cotacao.cdx', 'COTACAO1'], ['COTEXTRA.CDX', 'DATA'], ['COTEXTRA.CDX', 'VALOR'],
            ['NOTAS.CDX', 'CODIGO'], ['NOTAS.CDX', 'DATA'], ['NOTAS.CDX', 'VALOR']);
for my $folder (@ARGV) {
  for my $t (@tags) {
    my ($file, $tag) = @$t;
    my @lines;
    my $ok = eval {
      my $index = XBase::Index->new("$folder/$file", tag => $tag, type => 'C') or die XBase::Index->errstr . "\n";
      $index->prepare_select;
      while (my ($key, $recno) = $index->fetch) {
        $key =~ s/ +$//;
        push @lines, "$folder|$tag|$key|$recno\n";
      }
      1;
    };
    if ($ok) {
      print @lines;
    } else {
      my $error = $@;
      $error =~ s/\n/ /g;
      print "$folder|ERROR|$tag: $error\n";
    }
  }
}
