# Perl XBase's view of a company's tables: every row readable, and every tag
# of each structural CDX in key order with one key per row, equal to the key
# the row gives. Arguments: folder, then TABLE:TAG:FIELD[+FIELD...] or
# TABLE:TAG:STR(FIELD,N). Prints "ok" or the first fault.
use strict;
use XBase;
use XBase::Index;

my $folder = shift @ARGV;
for my $argument (@ARGV) {
  my ($table, $tag, $expr) = split /:/, $argument, 3;
  my $t = XBase->new("$folder/$table.DBF") or die "$table: " . XBase->errstr;
  my @names = $t->field_names;
  my @lengths = $t->field_lengths;
  my %width = map { $names[$_] => $lengths[$_] } 0 .. $#names;
  my @expected;
  for my $i (0 .. $t->last_record) {
    my $h = $t->get_record_as_hash($i) or die "$table row $i: " . $t->errstr;
    next if $h->{_DELETED};
    my $key;
    if ($expr =~ /^STR\((\w+),(\d+)\)$/) {
      $key = sprintf("%*d", $2, $h->{$1});
    } else {
      $key = join '', map { sprintf("%-*s", $width{$_} // 0, $h->{$_} // '') } split /\+/, $expr;
    }
    push @expected, [$key, $i + 1];
  }
  my $x = XBase::Index->new("$folder/$table.CDX", 'tag' => $tag, 'type' => 'C') or die "$table.$tag: " . XBase::Index->errstr;
  $x->prepare_select;
  my (@keys, $previous);
  while (my ($key, $rec) = $x->fetch) {
    die "$table.$tag: key '$key' after '$previous'\n" if defined $previous && $key lt $previous;
    $previous = $key;
    push @keys, [$key, $rec];
  }
  die "$table.$tag: " . scalar(@keys) . " keys for " . scalar(@expected) . " rows\n" if @keys != @expected;
  my %byrec = map { $_->[1] => $_->[0] } @keys;
  for my $e (@expected) {
    my $k = $byrec{$e->[1]};
    (my $a = $k // '') =~ s/\s+$//;
    (my $b = $e->[0]) =~ s/\s+$//;
    $a =~ s/^\s+//; $b =~ s/^\s+//;
    die "$table.$tag: row $e->[1] has key '$k', expected '$e->[0]'\n" if $a ne $b;
  }
}
print "ok\n";
